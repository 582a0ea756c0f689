#pragma once

#include <QApplication>

namespace vyr::test {

// The one application object of the widget tests, made on first use and kept
// for the whole run: Qt allows one per process.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "vyr_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace vyr::test
