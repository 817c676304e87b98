/*
 * Builds the lecture page as tabCount tabs. Each tab is an empty holder until openTab() first
 * fills it with a web view of that tab's HTML fragment and section titles. captionKeys, titles and
 * the fragment resources are all indexed by tab number, so they must stay in the same order.
 * openTab() runs for the current tab when the page is built and again on each tab change, and
 * returns the existing view when there is one.
 */
#include "XLXZWidget.h"

#include "LocalWebView.h"

#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The keys are marked for translation under the context "XLXZWidget" and translated by tr() when
// the tabs are added, so that context must match the class name.
const char *const captionKeys[XLXZWidget::tabCount] = {
    QT_TRANSLATE_NOOP("XLXZWidget", "create magic"),       QT_TRANSLATE_NOOP("XLXZWidget", "zodidavod theory"),
    QT_TRANSLATE_NOOP("XLXZWidget", "memory theory"),      QT_TRANSLATE_NOOP("XLXZWidget", "software advantage"),
    QT_TRANSLATE_NOOP("XLXZWidget", "about vemo"),         QT_TRANSLATE_NOOP("XLXZWidget", "FAQ"),
};

// Each entry holds one tab's section titles in a single string separated by ';', which
// sectionTitles() splits.
const char *const titles[XLXZWidget::tabCount] = {
    "快速阅读，势在必行;激活潜能，人人能行;掌握速读，成功你行",
    "生理基础，人人具备;眼脑直映，阅读提速;扩展视幅，一目十行;消除回跳，效率倍增;α脑电波，轻松学习;"
    "左脑右脑，充分协作;汉字特点，直观达意;超级速读记忆与普通阅读相比的优势;速读在国外的发展;"
    "速读在国内的发展与现状;卓越人士与速读记忆;速读的级别与段位标准介绍",
    "超级记忆的原理;思维导图的由来;思维导图概要;思维导图对速读的巨大作用;思维导图的优势与作用;"
    "奇像顺序记忆法原理;让我们共同开发记忆的宝库吧;什么是人的记忆;记忆的起源、研究及发展;人的记忆的分类;"
    "什么是人的记忆品质",
    "慧眸达速读记忆训练系统简介;一、真正融合速读与记忆的训练软件;二、国内外效果最佳的速读训练系统;"
    "三、国内唯一的学习思维导图记忆学习软件;四、具有特色的“慧眸达专家分析配课系统”;"
    "五、采用最先进的“软件+网络的交互引导”现代教学方法;六、国内独有超大容量的速读记忆训练素材;"
    "七、独特的“α脑电波助记背景音乐”;八、本训练系统物超所值助您成功",
    "走进慧眸达;慧眸达企业文化;公司简介;联系方式",
    "高效速读法真的那么神吗？;腾不出训练时间，怎么办？;阅读速度和效率忽高忽低，是怎么回事？;"
    "阅读速度老上不去，是怎么回事？;每次训练前，要注意什么问题？;训练中应注意些什么问题？;怎样安排训练时间最好？;"
    "单独训练好，还是多人训练好？;速读训练是否可以终生受益？;提高综合素质和学习成绩的有效途径有哪些？;"
    "慧眸达速读记忆训练系统对我有哪些好处？;慧眸达速读训练的级别与阅读速度是如何设定的？;"
    "慧眸达速读训练是如何评定升降级的？",
};

QString fragment(int tab)
{
    // The resource name comes from the tab number, e.g. tab 2 reads ":/lecture/tab2". A missing
    // file gives an empty view.
    QFile file(QStringLiteral(":/lecture/tab%1").arg(tab));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

XLXZWidget::XLXZWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("xlxz"));
}

QStringList XLXZWidget::sectionTitles(int tab)
{
    // A tab out of range gives an empty list.
    if (tab < 0 || tab >= tabCount)
        return {};
    return QString::fromUtf8(titles[tab]).split(QLatin1Char(';'));
}

void XLXZWidget::createCenterWidget()
{
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("lectureTabs"));
    tabs->setDocumentMode(true);
    // The skins colour the top tabs of tab bars that carry this property.
    tabs->tabBar()->setProperty("north", true);
    // Each tab's reading is laid out by a web view of its own, made when
    // the tab is first opened: together they take longer than the rest of
    // the page.
    for (int tab = 0; tab < tabCount; ++tab) {
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("lecturePage%1").arg(tab));
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setSpacing(0);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        tabs->addTab(holder, tr(captionKeys[tab]));
    }
    connect(tabs, &QTabWidget::currentChanged, this, &XLXZWidget::openTab);
    // The signal is connected after the tabs are added, so the tab shown first would never be
    // opened without this call.
    openTab(tabs->currentIndex());
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    centerWidget->setLayout(layout);
}

LocalWebView *XLXZWidget::openTab(int tab)
{
    // tabs is null before the page is built, and widget() returns null for an index out of range.
    QWidget *holder = tabs ? tabs->widget(tab) : nullptr;
    if (!holder)
        return nullptr;
    // Finding an existing view means each tab builds at most one view, however often it is opened.
    if (auto *view = holder->findChild<LocalWebView *>())
        return view;
    auto *view = new LocalWebView(fragment(tab), sectionTitles(tab), QUrl(QStringLiteral("qrc:/")));
    view->setObjectName(QStringLiteral("lectureTab%1").arg(tab));
    holder->layout()->addWidget(view);
    return view;
}
