#pragma once

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QLabel;
class WrappingButton;

// The about dialog: product line, copyright and a closing note, with buttons to look for an update, write to
// support and close, and a banner that opens the maker's site. Modeless and single: showInstance() creates it or
// brings the open one to the front. It has no owner, so it outlives the main window and keeps the program
// running until it is closed too; it is a tool window, kept out of the task bar.
class InfoFormFreeware final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoFormFreeware)

public:
    // Creates, places and fills the dialog and shows it; when it is already open, raises it without building its
    // text again. The dialog deletes itself when closed.
    static InfoFormFreeware *showInstance();
    // The open dialog, or nullptr.
    static InfoFormFreeware *instance();

    // Where the dialog's outer top-left corner goes: the screen's corner on screens of at most 640 pixels across
    // or 480 down, else centred on the screen.
    static QPoint placement(const QRect &screen, QSize frameSize);
    // The about text in three paragraphs separated by two carriage returns. versionFrame is VersionText(256),
    // for example " (V5.0b)".
    static QString aboutText(int year, const QString &versionFrame);
    // The lower-cased update-check address for the dotted program version and the system's version text.
    static QString updateCheckLink(const QString &dottedVersion, const QString &windowsVersion);
    // The "mailto:" target of a mail to support, subject unencoded and in its own letter case.
    static QString supportMailTarget(const QString &versionFrame, const QString &windowsVersion);

    // Test seam: where the copyright year comes from (default: the system date). Returns the previous source;
    // an empty source restores the system date.
    using DateSource = std::function<QDate()>;
    static DateSource setDateSource(DateSource source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    InfoFormFreeware();
    ~InfoFormFreeware() override;

    void load();
    // Places the dialog by placement() on the primary screen, counting the frame where it is known.
    void placeOnScreen();
    void buttonClicked(int index);
    void fitButtonFont();

    QLabel *m_banner;
    QLabel *m_aboutLabel;
    WrappingButton *m_updateButton;
    WrappingButton *m_mailButton;
    WrappingButton *m_closeButton;
};
