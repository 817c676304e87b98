/*
 * Lays out the shared information page on a given widget. A row holds the illustration and a
 * column of banner and texts, and the start button sits centred between two stretches below that
 * row. Every part gets an object name so tests can find it.
 */
#include "InfoPage.h"

#include "ImageLabel.h"
#include "PushButton3.h"
#include "TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PushButton3 *InfoPage::build(QWidget *center) const
{
    auto *picture = new ImageLabel(infoPicture);
    picture->setObjectName(QStringLiteral("infoPicture"));
    auto *banner = new ImageLabel(bannerPicture);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setContentsMargins(50, 0, 0, 0);
    auto *middle = new TextLabel(middleText, 11, QStringLiteral("#000000"), 50);
    middle->setObjectName(QStringLiteral("middleText"));

    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    column->setContentsMargins(10, 0, 0, 0);
    // With no bottom text, the three stretches share the spare height, which centres the banner
    // and the middle text. Otherwise the banner is pinned to the top and the bottom text to the
    // bottom.
    if (bottomText.isEmpty()) {
        column->addStretch();
        column->addWidget(banner);
        column->addStretch();
        column->addWidget(middle);
        column->addStretch();
    } else {
        auto *bottom = new TextLabel(bottomText, 11, QStringLiteral("#000000"), 50);
        bottom->setObjectName(QStringLiteral("bottomText"));
        column->addWidget(banner);
        column->addStretch();
        column->addWidget(middle);
        column->addStretch();
        column->addWidget(bottom);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(0, 50, 0, 0);
    row->addStretch();
    row->addWidget(picture, 0, Qt::AlignCenter);
    row->addLayout(column);
    row->addStretch();

    // The same picture serves as the button's icon, drawn at 50×30 in a 150×60 button.
    auto *button = new PushButton3(QSize(150, 60), infoPicture, buttonText, 16, QSize(50, 30),
                                   QStringLiteral("#FFFFFF"));
    button->setObjectName(QStringLiteral("startButton"));

    auto *page = new QVBoxLayout;
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(row);
    page->addStretch();
    page->addWidget(button, 0, Qt::AlignCenter);
    page->addStretch();
    // Hands the layout and its widgets to center; Qt ignores setLayout on a widget that already
    // has a layout, so this runs once per center.
    center->setLayout(page);
    return button;
}
