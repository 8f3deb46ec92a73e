#include "savefiledialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
SaveFileNameHandler &handlerSlot()
{
    static SaveFileNameHandler handler;
    return handler;
}

// "csv" for "CSV-Dateien (*.csv)"; empty for a filter without a single plain suffix ("Alle Dateien (*)").
QString filterSuffix(const QString &filter)
{
    static const QRegularExpression suffix(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    return suffix.match(filter).captured(1);
}
} // namespace

SaveFileNameHandler setSaveFileNameHandler(SaveFileNameHandler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

QString AskSaveFileName(const QString &caption, const QString &suggestedName, const QStringList &filters)
{
    if (const SaveFileNameHandler &handler = handlerSlot())
        return handler(caption, suggestedName, filters);

    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), caption, QDir(folder).filePath(suggestedName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.setDefaultSuffix(filterSuffix(filters.constFirst()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) { dialog.setDefaultSuffix(filterSuffix(filter)); });
    // The captions of Qt's own dialog in German, whatever translations are installed; a desktop's own dialog
    // speaks the desktop's language.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Ordner:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Speichern"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
