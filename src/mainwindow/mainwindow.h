#pragma once

#include <QWidget>

// The program's main window.
class Main final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Main)

public:
    explicit Main(QWidget *parent = nullptr);
};
