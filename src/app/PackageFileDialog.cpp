/*
 * Asks for the update package in a Qt open dialog that starts in the user's Downloads folder, and
 * returns the chosen path.
 */
#include "app/PackageFileDialog.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

std::optional<std::string> ChoosePackageFile(QWidget* parent, const FileQuestion& question)
{
    QFileDialog dialog(parent, QString::fromStdString(question.title),
                       QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                       QString::fromStdString(question.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // An accepted dialog with no file selected counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}
