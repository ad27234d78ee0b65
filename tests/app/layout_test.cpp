// Dialog units, the dialog font and the banner.

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "WizardTestBed.h"

#include "app/DialogFont.h"
#include "app/DialogUnits.h"
#include "app/UpdateDialog.h"
#include "app/WizardFrame.h"

namespace {

// Checks the page geometry against dialog units, the dialog font and the captions. DialogUnits
// turns a count into pixels as a quarter of the base width and an eighth of the base height,
// rounded half up. The welcome page's size, Next button and banner position are measured in units
// taken from the page's own font, so they hold whichever font resolves. Both pages take their
// caption from the setup they are given.
struct UnitsCase {
    const char* what;
    int baseWidth;
    int baseHeight;
    int units;
    int expectedX;
    int expectedY;
};

TEST(DialogUnits, ScaleByAQuarterOfTheWidthAndAnEighthOfTheHeightRounded)
{
    // Worked case: with a base of 7 by 14, 230 units give 230*7/4 = 402.5 and 230*14/8 = 402.5,
    // both rounded up to 403.
    const UnitsCase cases[] = {
        {"zero stays zero", 7, 14, 0, 0, 0},
        {"exact quarters and eighths", 8, 16, 4, 8, 8},
        {"rounds half up", 6, 12, 1, 2, 2},          // 1.5 and 1.5
        {"rounds down below half", 7, 14, 7, 12, 12},  // 12.25 and 12.25
        {"the page width", 7, 14, 230, 403, 403},     // 402.5 and 402.5
        {"the banner box", 7, 14, 205, 359, 359},     // 358.75 and 358.75
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DialogUnits units(c.baseWidth, c.baseHeight);
        EXPECT_EQ(units.X(c.units), c.expectedX);
        EXPECT_EQ(units.Y(c.units), c.expectedY);
    }
}

TEST(DialogFont, MapsToAnInstalledSimplifiedChineseFont)
{
    const QString family = QFontInfo(DialogFont()).family();
    EXPECT_TRUE(family == QStringLiteral("Noto Serif CJK SC") || family == QStringLiteral("WenQuanYi Micro Hei"))
        << family.toStdString();
}

TEST(WizardFrame, PageKeepsTheTemplateProportionsAndShowsTheBannerAtRealSize)
{
    WizardTestBed bed;
    UpdateWizard wizard(bed.setup);
    CUpdateDialog page(wizard, bed.setup);
    const DialogUnits units(page.font());
    // The units come from the page's font rather than fixed numbers, so this compares proportions
    // and not exact pixels.
    EXPECT_EQ(page.size(), QSize(units.X(kPageWidthUnits), units.Y(kPageHeightUnits)));
    EXPECT_EQ(page.NextButton()->geometry(), units.Rect(110, 190, 50, 14));
    EXPECT_EQ(page.windowTitle(), PageCaption(bed.setup));

    bool bannerFound = false;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        // Labels without a pixmap are text, so only the banner is checked below.
        if (label->pixmap().isNull())
            continue;
        bannerFound = true;
        // The banner is not scaled by dialog units: both the pixmap and its label stay at 358 by
        // 109.
        EXPECT_EQ(label->pixmap().size(), QSize(358, 109));
        EXPECT_EQ(label->size(), QSize(358, 109));
        EXPECT_EQ(label->pos(), QPoint(units.X(12), units.Y(7)));
    }
    EXPECT_TRUE(bannerFound) << "the banner resource is missing";
}

// The start-up decides the caption (simulated devices say so); both pages
// show the one their setup carries.
TEST(WizardFrame, PagesShowTheSetupsCaption)
{
    const QString real = QString::fromUtf8("预警仪升级工具（适用KT7.0方案）");
    WizardTestBed bed;
    UpdateWizard wizard(bed.setup);
    EXPECT_EQ(CUpdateDialog(wizard, bed.setup).windowTitle(), real);

    // Fresh pages are built after the caption changes, and each shows the suffixed caption of the
    // setup it was given.
    bed.setup.caption += " [模拟设备]";
    EXPECT_EQ(CUpdateDialog(wizard, bed.setup).windowTitle(), real + QString::fromUtf8(" [模拟设备]"));
    EXPECT_EQ(CProgressDialog(wizard, bed.setup).windowTitle(), real + QString::fromUtf8(" [模拟设备]"));
}

} // namespace
