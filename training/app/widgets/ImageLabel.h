#pragma once

#include <QLabel>
#include <QSize>

// A label that shows a picture: at its own size, or fitted into limits
// keeping its aspect ratio.
class ImageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ImageLabel(QWidget *parent = nullptr);
    ImageLabel(const QString &path, QWidget *parent = nullptr);
    ImageLabel(const QString &path, int maxWidth, int maxHeight, QWidget *parent = nullptr);

    // The size a picture of `size` takes inside maxWidth x maxHeight: first
    // narrowed to the width, then lowered to the height; never enlarged.
    static QSize fittedSize(const QSize &size, int maxWidth, int maxHeight);
};
