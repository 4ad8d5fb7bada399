import QtQuick
import Lumavert.Styles.Items

// The styles page as the main window shows it, over the desktop's installed applications.
StylesPage {
    model: StylesModel {}
}
