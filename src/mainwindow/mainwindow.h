#pragma once

#include "animation.h"
#include "runstate.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class Resolver;
class ResultListModel;
class ResultListView;
class ResultMenu;
class SearchRun;
class StatusBar;
class TldList;

// The program's main window: the pattern, the top-level domains and the replacement classes of a search, the two
// result lists with their menu, the drifting picture with its speed slider, the six command buttons and the status
// bar. A search runs on the event loop: the window starts it, shows what it files and stays responsive meanwhile.
class Main final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Main)

public:
    // Makes the resolver for each search; nullptr and a message in *error when that is impossible.
    using ResolverFactory = std::function<std::unique_ptr<Resolver>(QString *error)>;

    // An empty factory uses the system's resolver (or DOMFALKE_DNS_SERVER).
    explicit Main(ResolverFactory resolverFactory = {}, QWidget *parent = nullptr);
    ~Main() override;

    // The start-up sequence: caption, animation, slider, domain list, show, first-run notice, list unfolded.
    void Load();

    // Starts a search with the window's current inputs, or refuses them with a message; returns at once.
    void RunSearch();
    // Applies SearchActive to the captions and enabled states of the inputs.
    void UpdateSearchControls();

    const RunState &runState() const { return m_runState; }
    // True while the window itself appends a filed entry to a result list and selects it.
    bool ResultListBusy() const { return m_resultListBusy; }
    const Animation &animation() const { return m_animation; }
    const ResultMenu &resultMenu() const { return *m_resultMenu; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createAnimation(QWidget *frame);
    void fitFonts();
    void arrangeTabOrder();

    void onCommand(int index);
    void stopSearch();
    void endSearch();
    void onEntryFiled(int list, const QString &entry);
    void scheduleFlush();
    void flushEntries();
    void onRunFinished();
    void onResultClicked(int list, int row);
    void scrollAnimation();
    void setTickInterval(int milliseconds);

    ResolverFactory m_resolverFactory;
    RunState m_runState;
    bool m_resultListBusy = false;
    bool m_closePending = false;

    QGroupBox *m_frame5 = nullptr;
    QGroupBox *m_frame4 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QGroupBox *m_frame7 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_pattern = nullptr;
    TldList *m_tldList = nullptr;
    std::array<QPushButton *, 6> m_commands{};
    std::array<QCheckBox *, 3> m_nameElements{};
    std::array<QLabel *, 2> m_labels{};
    std::array<ResultListModel *, 2> m_models{};
    std::array<ResultListView *, 2> m_lists{};
    ResultMenu *m_resultMenu = nullptr;
    QWidget *m_pic = nullptr;
    QLabel *m_wic = nullptr;
    QSlider *m_slider = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_banner = nullptr;
    StatusBar *m_statusBar = nullptr;
    QTimer m_tick;

    Animation m_animation;

    // Declared before the run: a run must never outlive its resolver.
    std::unique_ptr<Resolver> m_resolver;
    std::unique_ptr<SearchRun> m_run;
    // Entries filed but not yet shown, per list, and the hit count that goes with them.
    std::array<QStringList, 2> m_pending;
    QString m_pendingHitText;
    QTimer m_flushTimer;
};
