#pragma once

#include "verdict.h"

#include <QRect>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;
class NoticeLine;
class ResultListView;
class StatusBar;
class TldList;

// The controls of the main window, placed as designed in twips and converted to pixels, with fonts that fit their
// captions. It creates and places the widgets and nothing more: what they do is wired by the window. Each control
// carries its member's name as object name ("startButton", "freeList").
class MainWindowUi final
{
public:
    // Creates the controls as children of window, sizes the window, fits the fonts and sets the tab order.
    void setupUi(QWidget *window);

    // Places the labels and lists of the results: one line lower while the notice line shows.
    void layoutResults();

    QGroupBox *patternFrame = nullptr;
    QGroupBox *classFrame = nullptr;
    QGroupBox *resultFrame = nullptr;
    QGroupBox *animationFrame = nullptr;

    QLineEdit *prefixField = nullptr;
    QLineEdit *patternField = nullptr;
    // How many names the inputs make, under the pattern field.
    QLabel *countLine = nullptr;
    TldList *tldList = nullptr;

    QPushButton *startButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *infoButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *allButton = nullptr;
    QPushButton *noneButton = nullptr;

    // What a "?" may become.
    QCheckBox *lettersBox = nullptr;
    QCheckBox *digitsBox = nullptr;
    QCheckBox *hyphenBox = nullptr;
    QCheckBox *umlautsBox = nullptr;

    // Indexed by ResultList: TakenList, FreeList. The views have no model yet.
    std::array<QLabel *, 2> listLabels{};
    std::array<ResultListView *, 2> lists{};
    NoticeLine *noticeLine = nullptr;

    // The drifting picture in its black viewport, and the slider of its speed.
    QWidget *animationView = nullptr;
    QLabel *animationPicture = nullptr;
    QSlider *speedSlider = nullptr;
    QProgressBar *progressBar = nullptr;
    // The maker's banner under the animation.
    QLabel *banner = nullptr;
    StatusBar *statusBar = nullptr;

private:
    void createPatternControls(QWidget *window);
    void createClassBoxes(QWidget *window);
    void createResultLists();
    void createAnimation();
    void fitFonts(QWidget *window);
    void arrangeTabOrder();

    std::array<QRect, 2> m_labelRects{};
    std::array<QRect, 2> m_listRects{};
};
