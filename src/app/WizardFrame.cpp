/*
 * Builds the frame shared by the wizard pages. SetUpWizardFrame fixes the font, caption,
 * decorations and size, and returns DialogUnits measured from that font. The Add functions and
 * PlaceInUnits use those units to turn unit coordinates into pixels, and each control they add
 * takes the page as its Qt parent, which owns it.
 */
#include "app/WizardFrame.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "app/DialogFont.h"
#include "app/GuiPrompter.h"

namespace {

constexpr int kBannerX = 12;
constexpr int kBannerY = 7;

} // namespace

QString PageCaption(const WizardSetup& setup)
{
    return QString::fromStdString(setup.caption);
}

void ShowStepMessage(Prompter& prompter, QWidget* owner, const StepMessage& message, const WizardSetup& setup)
{
    // A Pages caption uses the page caption and any other caption uses the program's; only
    // warnings get an icon.
    ShowPageMessage(prompter, owner, message.text,
                    message.caption == StepMessage::Caption::Pages ? PageCaption(setup) : ProgramCaption(setup),
                    message.warning ? QMessageBox::Warning : QMessageBox::NoIcon);
}

void CenterOnScreen(QWidget& page)
{
    const QScreen* screen = page.screen();
    // A page that is not on any screen yet stays where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Uses the page's current size, so it belongs after the size is fixed.
    page.move(area.center() - QPoint(page.width() / 2, page.height() / 2));
}

DialogUnits SetUpWizardFrame(QDialog& page, const WizardSetup& setup)
{
    // Set before the units are measured from page.font() below.
    page.setFont(DialogFont());
    page.setWindowTitle(PageCaption(setup));
    // Caption with system menu and close box, no minimise or maximise box.
    page.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    page.setSizeGripEnabled(false);
    const DialogUnits units(page.font());
    page.setFixedSize(units.X(kPageWidthUnits), units.Y(kPageHeightUnits));
    return units;
}

QLabel* AddBanner(QDialog& page, const DialogUnits& units)
{
    auto* banner = new QLabel(&page);
    const QPixmap picture(QStringLiteral(":/kt7/banner.png"));
    banner->setPixmap(picture);
    // Only the position is in units; the size is the picture's own pixels, so the banner is never
    // scaled.
    banner->setGeometry(units.X(kBannerX), units.Y(kBannerY), picture.width(), picture.height());
    return banner;
}

QFrame* AddRule(QDialog& page, const DialogUnits& units, int x, int y, int width)
{
    auto* rule = new QFrame(&page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // The height is 2 pixels, not units, whatever the font.
    rule->setGeometry(units.X(x), units.Y(y), units.X(width), 2);
    return rule;
}

QLabel* AddStaticText(QDialog& page, const DialogUnits& units, const QString& text, int x, int y, int width,
                      int height)
{
    auto* label = new QLabel(text, &page);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    PlaceInUnits(*label, units, x, y, width, height);
    return label;
}

void PlaceInUnits(QWidget& control, const DialogUnits& units, int x, int y, int width, int height)
{
    control.setGeometry(units.Rect(x, y, width, height));
}
