#include "mainwindow.h"

#include "product.h"

Main::Main(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(kProductName);
    resize(550, 367);
}
