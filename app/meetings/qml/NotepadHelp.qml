import QtQuick
import Lumavert.Ui

// Hover help for a control of the notepad's tabs: after a short rest, the desktop's own tool
// tip under its parent, which can reach past the panel's edge.
Item {
    id: help

    // The tab's model, which shows the tip.
    property var model
    property bool shown: false
    property string text

    visible: false

    Timer {
        interval: 600
        running: help.shown && help.text !== ""
        onTriggered: {
            help.model.styleMenus(Tokens.surface, Tokens.ink, Tokens.ink3, Tokens.selection)
            help.model.showHelp(help.parent, help.text)
        }
    }
    onShownChanged: if (!shown && model) model.hideHelp()
}
