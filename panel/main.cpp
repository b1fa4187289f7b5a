/*
 * Creates the Qt application and the panel app, runs InitInstance, then returns 0.
 */
#include "panel/CTolvarQuenApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CTolvarQuenApp theApp;
    theApp.InitInstance();
    return 0;
}
