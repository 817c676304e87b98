#pragma once

#include <QImage>
#include <QString>

class QWidget;

// One picture of the program's resources, decoded in memory and written out
// as a BMP file for the slideshow. Its failures are the only messages the
// program shows: boxes captioned "CPicture Error".
class CPicture
{
public:
    explicit CPicture(QWidget *owner = nullptr);
    virtual ~CPicture();

    CPicture(const CPicture &) = delete;
    CPicture &operator=(const CPicture &) = delete;

    void ReleasePicture();
    // Loads resource ":/<type>/<id>". 1 when a picture was decoded.
    int LoadResourcePicture(int id, const QString &type);
    // 1 unless a box was shown; an undecodable picture leaves it empty.
    int LoadFromMemory(const QByteArray &bytes);
    // 1 when the file was written.
    int WriteBmpFile(const QString &path);

    const QImage &picture() const;
    long heightPx() const;
    long widthPx() const;
    long dataSize() const;

    static const QString errorCaption;

private:
    void showError(const QString &text) const;

    QImage m_picture;
    long m_heightPx = 0;
    long m_dataSize = 0;
    long m_widthPx = 0;
    QWidget *m_owner;
};

// The path of the BMP file of picture resource id in the scratch folder,
// made from the resource the first time; a file already there is used as
// it is.
QString PreparePicture(int id, QWidget *owner = nullptr);
