import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// Hover help on the design system's surface, shown below its parent after a short rest.
C.Popup {
    id: tip

    property bool shown: false
    property string text
    // A menu or field that takes the focus while the tip shows (most often the menu its own
    // button opened) hides it until the pointer leaves: otherwise it sits over that menu.
    property bool dismissed: false
    readonly property Item focusNow: parent ? parent.Window.activeFocusItem : null

    y: parent ? parent.height + 4 : 0
    padding: 6
    closePolicy: C.Popup.NoAutoClose
    visible: shown && rest.done && !dismissed
    onFocusNowChanged: if (shown) dismissed = true
    onShownChanged: if (!shown) dismissed = false

    Timer {
        id: rest
        property bool done: false
        interval: 600
        running: tip.shown
        onTriggered: done = true
        onRunningChanged: if (!running && !tip.shown) done = false
    }
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Typography.caption
        color: Tokens.ink
    }
    background: Rectangle {
        radius: 5
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
}
