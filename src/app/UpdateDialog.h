#pragma once
// The welcome page: banner, welcome line, the package summary and its path,
// and Next / Cancel. It draws the steps the model answers to the start, a
// package file chosen or dropped onto it, Next and Cancel: their message
// boxes, then the package, the file dialog, the progress page or the end.

#include <QDialog>
#include <string>

#include "app/ProgressDialog.h"
#include "wizard/UpdateWizard.h"
#include "wizard/WizardSteps.h"

class QLabel;
class QMimeData;
class QPushButton;
class SummaryBox;

class CUpdateDialog final : public QDialog {
public:
    // `wizard` and `setup` must outlive the page.
    CUpdateDialog(UpdateWizard& wizard, const WizardSetup& setup, QWidget* parent = nullptr);

    // Draws the model's start: the package, or the file dialog until one
    // loads. False when the start ended the wizard instead (a package that
    // does not load, a cancelled dialog), its messages shown.
    bool OnInitDialog();

    // The exit code of the step that ended the page (or kept it from opening).
    int ExitCode() const { return m_exitCode; }

    const UpdateWizard& Wizard() const { return m_wizard; }
    bool IsDeviceSpecificPackage() const { return m_bDeviceSpecificPackage != 0; }
    SummaryBox* SummaryEdit() const { return m_editSummary; }
    QLabel* PackagePathLabel() const { return m_stcPackagePath; }
    QLabel* FingerprintLabel() const { return m_stcFingerprint; }
    QPushButton* NextButton() const { return m_btnNext; }
    QPushButton* CancelButton() const { return m_btnCancel; }

    // Next: Return reaches it too, as Next is the default button.
    void accept() override;
    // Cancel, Esc and the close box.
    void reject() override;

    // The local file a drop would bring, empty when it brings anything else.
    static QString DroppedPackageFile(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Draws `step`: its messages, then its page; asks for a file as long as
    // the steps do.
    void Follow(WizardStep step);
    void ShowPackage(const PackageShown& package);
    void RunProgressPage(const WizardStep& step);
    void LoadDroppedPackage(const QString& file);

    UpdateWizard& m_wizard;
    const WizardSetup& m_setup;
    WizardSteps m_steps;
    SummaryBox* m_editSummary = nullptr;
    QLabel* m_stcPackagePath = nullptr;
    QLabel* m_stcFingerprint = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnCancel = nullptr;
    int m_bDeviceSpecificPackage = 0;
    bool m_ended = false;  // an End step came
    int m_exitCode = 0;    // set by the step that ends the page
};
