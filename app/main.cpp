#include "ufrmMain/TfrmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
