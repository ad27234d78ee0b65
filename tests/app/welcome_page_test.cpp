// The welcome page: the summary box, the package's path, a dropped package,
// Return and Esc, and Next without a device.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "WizardTestBed.h"
#include "app/SummaryBox.h"
#include "app/UpdateDialog.h"
#include "texts/UserTexts.h"
#include "package/Package.h"
#include "texts/UserTexts.h"

namespace {

// The whole help text Next shows when no device is found; the tests compare it with the harness's
// messages in full, so any change to the wording must be made here as well.
const std::string kDeviceNotFound =
    "无法找到设备，请确认：\n\n"
    "  1)USB线是否正常连接电脑和设备；\n\n"
    "  2)设备连接到电脑请等待2~3秒，待电脑识别到USB设备后，再升级；\n\n"
    "  3)如果还未识别请断开USB，再次连接，等待数秒后重试。";

// A loaded welcome page on screen, with Next having the focus.
struct ShownWelcome {
    // Members are built in declaration order, so the wizard exists before the page that is given
    // it. A caller passes writePackage false when it writes its own packages first and needs them
    // left as they are.
    explicit ShownWelcome(WizardTestBed& bed, bool writePackage = true) : wizard(bed.setup), page(wizard, bed.setup)
    {
        if (writePackage)
            bed.WritePackage();
        // EXPECT rather than ASSERT: a failed load is recorded and the test still goes on with the
        // page as it is.
        EXPECT_TRUE(page.OnInitDialog());
        page.show();
        page.activateWindow();
        // The page is made the active window so that focus checks and key clicks reach its
        // widgets.
        QApplication::setActiveWindow(&page);
    }
    UpdateWizard wizard;
    CUpdateDialog page;
};

// hidapi's hid_init() failed (as under an old Wine): the box says the USB
// device service could not start and why, not that no device is plugged in.
TEST(WelcomePage, NextWithoutTheHidLayerSaysSoAndStays)
{
    // The simulation setting makes the HID layer's start fail with this reason, and the expected
    // box quotes that reason after the hid_init() text.
    WizardTestBed bed("hidfail=no CM_Register_Notification");
    ShownWelcome welcome(bed);
    // Drops the messages from start-up so only the box from Next is compared.
    bed.harness.prompter.Clear();
    QTest::mouseClick(welcome.page.NextButton(), Qt::LeftButton);
    EXPECT_EQ(bed.harness.Messages(),
              std::vector<std::string>{"无法启动USB设备服务：hid_init() failed: no CM_Register_Notification"});
    EXPECT_TRUE(welcome.page.isVisible());
    // A result of 0 means the dialog was neither accepted nor rejected, so it is still the open
    // welcome page.
    EXPECT_EQ(welcome.page.result(), 0);
}

TEST(WelcomePage, NextWithoutDeviceShowsHelpAndStaysThenGoesOnOnceAttached)
{
    WizardTestBed bed;
    ShownWelcome welcome(bed);
    // The device is removed only after the page has loaded, so the page is ready and only Next
    // meets the missing device.
    bed.harness.Backend().Detach(0);

    QTest::mouseClick(welcome.page.NextButton(), Qt::LeftButton);
    EXPECT_EQ(bed.harness.Messages(), std::vector<std::string>{kDeviceNotFound});
    EXPECT_TRUE(welcome.page.isVisible());
    EXPECT_EQ(welcome.page.result(), 0);
    // No HID report reached device 0, so nothing was sent before the help box.
    EXPECT_EQ(bed.harness.Backend().ReportCount(0), 0u);

    bed.harness.Backend().Attach(0);
    bed.harness.prompter.Clear();
    bool progressShown = false;
    // The handler is registered before the click, because the click blocks inside the progress
    // page's modal loop until FinishUpdate ends it.
    WhenModal<CProgressDialog>([&](CProgressDialog& page) {
        progressShown = true;
        FinishUpdate(page);
    });
    QTest::mouseClick(welcome.page.NextButton(), Qt::LeftButton);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(welcome.page.isVisible());
    EXPECT_EQ(welcome.page.result(), QDialog::Accepted);
}

TEST(WelcomePage, NextWithDevicesOfTwoKindsSaysSoAndStays)
{
    // Two devices with different release numbers count as two kinds, and each kind would take a
    // different package.
    WizardTestBed bed("devices=2;release=5512,0100");
    ShownWelcome welcome(bed);

    FailIfProgressPageOpens();
    QTest::mouseClick(welcome.page.NextButton(), Qt::LeftButton);
    // Lets queued work run so the message box has been recorded before the check.
    QCoreApplication::processEvents();
    // The box names the kinds it found and which package each would take.
    EXPECT_EQ(bed.harness.Messages(),
              std::vector<std::string>{MixedDevicesText("版本号 5512（升级文件 KT7_Down.dat）、版本号 0100（升级文件 "
                                                        "KT7_Down0100.dat）")});
    EXPECT_TRUE(welcome.page.isVisible());
    EXPECT_EQ(welcome.page.result(), 0);
    EXPECT_EQ(bed.harness.Backend().ReportCount(0), 0u);
    EXPECT_EQ(bed.harness.Backend().ReportCount(1), 0u);
}

TEST(WelcomePage, ReturnPressesNextExceptInTheSummaryBox)
{
    // With no device at start, the loader leaves a note that is cleared below.
    WizardTestBed bed("devices=0");  // Next then answers with the help box
    ShownWelcome welcome(bed);
    bed.harness.prompter.Clear();  // the start-up's "connect a device" note

    welcome.page.SummaryEdit()->setFocus();
    // Both Return and the keypad's Enter are tried, since they are distinct key codes.
    QTest::keyClick(welcome.page.SummaryEdit(), Qt::Key_Return);
    QTest::keyClick(welcome.page.SummaryEdit(), Qt::Key_Enter);
    EXPECT_TRUE(bed.harness.Messages().empty()) << "Return in the summary box reached Next";
    EXPECT_TRUE(welcome.page.isVisible());

    welcome.page.NextButton()->setFocus();
    QTest::keyClick(welcome.page.NextButton(), Qt::Key_Return);
    EXPECT_EQ(bed.harness.Messages(), std::vector<std::string>{kDeviceNotFound});
    EXPECT_TRUE(welcome.page.isVisible());
}

TEST(WelcomePage, NextHasTheFocusAndEscActsAsCancel)
{
    WizardTestBed bed;
    ShownWelcome welcome(bed);
    // Next both holds the focus and is the default button, so Return anywhere but the summary box
    // triggers it.
    EXPECT_TRUE(welcome.page.NextButton()->hasFocus());
    EXPECT_TRUE(welcome.page.NextButton()->isDefault());

    // Escape rejects the QDialog, which is what Cancel does, and sends nothing to the device.
    QTest::keyClick(&welcome.page, Qt::Key_Escape);
    EXPECT_FALSE(welcome.page.isVisible());
    EXPECT_EQ(welcome.page.result(), QDialog::Rejected);
    EXPECT_EQ(bed.harness.Backend().ReportCount(0), 0u);
}

TEST(WelcomePage, SummaryBoxIsReadOnlyUnwrappedAndScrollsBothWays)
{
    WizardTestBed bed;
    ShownWelcome welcome(bed);
    SummaryBox* box = welcome.page.SummaryEdit();
    // The loaded summary holds line breaks but no carriage returns.
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("\n")));
    EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("\r")));

    // 400 characters on one line and 40 line breaks overflow the box both ways, since it does not
    // wrap.
    box->setPlainText(QString(400, QLatin1Char('W')) + QString(40, QLatin1Char('\n')));
    // The scroll bar ranges are updated only once layout events have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);

    box->setFocus();
    // The box is read-only, so the typed keys must leave its text unchanged.
    QTest::keyClicks(box, "typed");
    EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("typed")));
}

// The fixed text that comes before the path in the path label.
QString PathPrefix()
{
    return QString::fromUtf8("升级文件：");
}

TEST(WelcomePage, ShowsThePackagesPathElidedInTheMiddleWhenLong)
{
    WizardTestBed bed;
    // Two folder levels of 150 characters each make a path far wider than the label can show.
    const std::string deep = bed.folder.File(std::string(150, 'd') + "/" + std::string(150, 'e'));
    std::filesystem::create_directories(deep);
    bed.WritePackage(SamplePackageSpec(), std::string(150, 'd') + "/" + std::string(150, 'e') + "/KT7_Down.dat");
    // The constructor also writes the default package beside the test, and the page shows that
    // short path whole.
    ShownWelcome shortPath(bed);
    EXPECT_EQ(shortPath.page.PackagePathLabel()->text(),
              PathPrefix() + QString::fromStdString(bed.folder.File("KT7_Down.dat")));

    // When the choice names a folder, the package that gets loaded is KT7_Down.dat inside it, as
    // the tooltip check below shows.
    bed.setup.places.choice = deep;
    ShownWelcome longPath(bed);
    QLabel* label = longPath.page.PackagePathLabel();
    const QString text = label->text();
    EXPECT_EQ(label->toolTip().toStdString(), deep + "/KT7_Down.dat");
    // Only the first five characters of the folder are checked, since the cut in the middle may
    // fall anywhere after them.
    EXPECT_TRUE(text.startsWith(PathPrefix() + QString::fromStdString(bed.folder.Path()).left(5))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("/KT7_Down.dat"))) << text.toStdString();
    // U+2026 is the horizontal ellipsis that marks where the middle of the text was cut.
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width());
}

struct DropCase {
    const char* name;
    std::vector<const char*> urls;  // "good" and "damaged" name files in the test's folder
    // Whether the drag-enter event is accepted.
    bool accepted;
    // The first line of each message box, in order.
    std::vector<std::string> messages;
    // Whether the summary and path switch to good.dat.
    bool replaced;
};

class WelcomeDrop : public testing::TestWithParam<DropCase> {};

TEST_P(WelcomeDrop, LoadsADroppedPackageFileAndKeepsTheOldOneOtherwise)
{
    const DropCase& c = GetParam();
    WizardTestBed bed;
    ShownWelcome welcome(bed);
    PackageSpec dropped = SamplePackageSpec();
    // The marker lets the summary show which package is in use.
    dropped.updateTime = "dropped";
    bed.WritePackage(dropped, "good.dat");
    // A three-byte file, too short to load as a package.
    WriteBytesToFile(bed.folder.File("damaged.dat"), {'K', 'T', '7'});
    const QString summaryBefore = welcome.page.SummaryEdit()->toPlainText();
    const QString pathBefore = welcome.page.PackagePathLabel()->toolTip();

    QMimeData data;
    QList<QUrl> urls;
    // "good" and "damaged" become local file URLs, and any other entry is taken as a URL as it
    // stands.
    for (const std::string url : c.urls) {
        urls.push_back(url == "good" || url == "damaged" ? QUrl::fromLocalFile(QString::fromStdString(
                                                               bed.folder.File(url + ".dat")))
                                                         : QUrl(QString::fromStdString(url)));
    }
    data.setUrls(urls);
    const QPoint middle = welcome.page.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&welcome.page, &enter);
    EXPECT_TRUE(welcome.page.acceptDrops());
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    // The drop is sent even when entering was refused, so the test also checks that a drop alone
    // does not load anything.
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&welcome.page, &drop);
    QCoreApplication::processEvents();

    // Each box's first line is the message; the lines after it name the file.
    std::vector<std::string> firstLines;
    for (const std::string& message : bed.harness.Messages())
        firstLines.push_back(message.substr(0, message.find('\n')));
    EXPECT_EQ(firstLines, c.messages);
    const QString summary = welcome.page.SummaryEdit()->toPlainText();
    const QString path = welcome.page.PackagePathLabel()->toolTip();
    if (c.replaced) {
        EXPECT_TRUE(summary.contains(QStringLiteral("Update Time:dropped"))) << summary.toStdString();
        EXPECT_EQ(path.toStdString(), bed.folder.File("good.dat"));
    } else {
        EXPECT_EQ(summary, summaryBefore);
        EXPECT_EQ(path, pathBefore);
    }
    // Even after a refused or failed drop, the wizard still holds a package.
    EXPECT_NE(welcome.wizard.Package(), nullptr) << "a package is always in use";
}

const DropCase kDropCases[] = {
    {"PackageFileReplacesSummaryAndPath", {"good"}, true, {}, true},
    {"DamagedFileIsReportedAndThePackageStays", {"damaged"}, true, {kMsgPackageReadError}, false},
    {"TwoFilesAreRefused", {"good", "damaged"}, false, {}, false},
    {"WebAddressIsRefused", {"https://example.invalid/KT7_Down.dat"}, false, {}, false},
    {"NoAddressIsRefused", {}, false, {}, false},
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeDrop, testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The welcome page loaded with no device attached (the generic package),
// and a device of release 0100, whose own package lies beside the generic
// one, plugged in before Next.
struct KindChange {
    // Release 0100 makes the device a kind of its own, one that is not present when the page
    // loads.
    explicit KindChange(bool specificPackagePresent) : bed("devices=1;release=0100;arrive=60000")
    {
        PackageSpec generic = SamplePackageSpec();
        generic.updateTime = "generic";
        // The generic package is written under the default name.
        bed.WritePackage(generic);
        specific.updateTime = "specific";
        // The specific package goes beside the generic one, under the name that release 0100
        // takes.
        if (specificPackagePresent)
            bed.WritePackage(specific, "KT7_Down0100.dat");
        // false, so the constructor does not write over the generic package written above.
        welcome = std::make_unique<ShownWelcome>(bed, false);
        bed.harness.prompter.Clear();  // the start-up's "connect a device" note
        // Attached only after the page loaded, so the summary still shows the generic package.
        bed.harness.Backend().Attach(0);
    }
    QString Summary() const { return welcome->page.SummaryEdit()->toPlainText(); }

    WizardTestBed bed;
    PackageSpec specific = SamplePackageSpec();
    std::unique_ptr<ShownWelcome> welcome;
};

TEST(WelcomePage, ADeviceOfAnotherKindPluggedInBeforeNextGetsItsPackageShownFirst)
{
    KindChange change(true);
    ASSERT_TRUE(change.Summary().contains(QStringLiteral("Update Time:generic")));

    FailIfProgressPageOpens();
    QTest::mouseClick(change.welcome->page.NextButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The first Next only swaps in the device's package and stays on the page.
    EXPECT_TRUE(change.welcome->page.isVisible()) << "nothing is written that the user has not seen";
    EXPECT_TRUE(change.Summary().contains(QStringLiteral("Update Time:specific"))) << change.Summary().toStdString();
    EXPECT_EQ(change.welcome->page.PackagePathLabel()->toolTip().toStdString(),
              change.bed.folder.File("KT7_Down0100.dat"));
    ASSERT_EQ(change.bed.harness.Messages().size(), 1u);
    // The one box that is shown names the path of the specific package.
    EXPECT_NE(change.bed.harness.Messages()[0].find(change.bed.folder.File("KT7_Down0100.dat")), std::string::npos);
    EXPECT_EQ(change.bed.harness.Backend().ReportCount(0), 0u);

    // Next again: the device is updated with its own package and its codes.
    change.bed.harness.prompter.Clear();
    bool succeeded = false;
    WhenModal<CProgressDialog>([&](CProgressDialog& page) {
        FinishUpdate(page);
        // The outcome is read inside the handler, right after FinishUpdate, while the progress
        // page is still open.
        succeeded = change.welcome->wizard.End().outcome == UpdateOutcome::Success;
    });
    QTest::mouseClick(change.welcome->page.NextButton(), Qt::LeftButton);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(change.welcome->wizard.Devices().m_cmdCodeOffset, 0x40);
    // The flash at the main image's address now holds the specific package's main data.
    EXPECT_EQ(FlashBytes(change.bed.harness.Firmware(0), change.specific.main->address, change.specific.main->data.size()),
              change.specific.main->data);
}

TEST(WelcomePage, ADeviceOfAnotherKindWithoutItsPackageIsToldSoAndNothingIsSent)
{
    KindChange change(false);
    FailIfProgressPageOpens();
    QTest::mouseClick(change.welcome->page.NextButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(change.welcome->page.isVisible());
    ASSERT_EQ(change.bed.harness.Messages().size(), 1u);
    // The box gives the cannot-open text, then the expected path, then the reason it was refused.
    EXPECT_EQ(change.bed.harness.Messages()[0],
              std::string(kMsgCannotOpenPackage) + "\n" + change.bed.folder.File("KT7_Down0100.dat") +
                  "：找不到该文件（版本号为 0100 的设备只用这个专用的升级文件）");
    EXPECT_TRUE(change.Summary().contains(QStringLiteral("Update Time:generic")));
    EXPECT_EQ(change.bed.harness.Backend().ReportCount(0), 0u);
}

} // namespace
