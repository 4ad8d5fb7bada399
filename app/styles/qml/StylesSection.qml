import QtQuick
import Lumavert.App

// The styles page as the main window shows it, over the desktop's installed applications.
StylesPage {
    model: StylesModel {}
}
