// The Qt wizard with the system's own hold (logind's inhibitor, the mock's):
// its progress page's worker runs the device phase held, and the system is
// free again once the page shows the end.

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogindInhibitors.h"
#include "WizardTestBed.h"
#include "app/UpdateDialog.h"
#include "platform/SystemHold.h"

namespace {

TEST(QtWizardHold, TheProgressPageWritesTheDevicesHeld)
{
    WizardTestBed bed("devices=2");
    bed.WritePackage();
    const std::unique_ptr<SystemHold> hold = MakeSystemHold();
    WatchedBackend backend(bed.harness.Backend());
    RunContext context{backend, bed.harness.clock, bed.harness.prompter, bed.harness.diagnostics, *hold};
    const WizardSetup setup{context, bed.setup.places, false, "", kManualTicks};
    UpdateWizard wizard(setup);
    CUpdateDialog welcome(wizard, setup);
    ASSERT_TRUE(welcome.OnInitDialog());
    welcome.show();

    std::vector<Inhibitor> atFirstWrite;
    backend.Arm([&] { atFirstWrite = ListInhibitors(); });
    std::vector<Inhibitor> atEnd = {UpdaterInhibitor()};
    WhenModal<CProgressDialog>([&](CProgressDialog& page) {
        ASSERT_TRUE(PumpUntil([&] { return page.Done(); }));
        DeliverWatchTick(page);
        atEnd = ListInhibitors();
        QTest::mouseClick(page.ExitButton(), Qt::LeftButton);
    });
    QTest::mouseClick(welcome.NextButton(), Qt::LeftButton);

    EXPECT_EQ(atFirstWrite, std::vector<Inhibitor>{UpdaterInhibitor()});
    EXPECT_EQ(atEnd, std::vector<Inhibitor>{});
    EXPECT_EQ(wizard.End().outcome, UpdateOutcome::Success);
}

} // namespace
