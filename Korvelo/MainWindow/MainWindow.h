#pragma once

#include <QMainWindow>

// The main window. For now it only has the size rules the contact sheet will live in.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};
