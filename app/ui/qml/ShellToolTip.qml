import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// Hover help on the design system's surface, shown below its parent after a short rest. Its
// pop-up is made the first time it is asked for: a view with many tips, or a list with tips in
// every row, does not build them for its first frame. `visible` tells whether it shows. On the
// bare templates: a panel whose other parts need no styled control loads no style for its tips.
Item {
    id: tip

    property bool shown: false
    property string text
    // A menu or field that takes the focus while the tip shows (most often the menu its own
    // button opened) hides it until the pointer leaves: otherwise it sits over that menu.
    property bool dismissed: false
    readonly property Item focusNow: parent ? parent.Window.activeFocusItem : null

    width: 0
    height: 0
    visible: popup.item !== null && popup.item.visible
    onFocusNowChanged: if (shown) dismissed = true
    onShownChanged: {
        if (shown)
            popup.active = true
        else
            dismissed = false
    }

    Timer {
        id: rest
        property bool done: false
        interval: 600
        running: tip.shown
        onTriggered: done = true
        onRunningChanged: if (!running && !tip.shown) done = false
    }
    Loader {
        id: popup
        active: false
        sourceComponent: T.Popup {
            parent: tip.parent
            y: parent ? parent.height + 4 : 0
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                contentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                contentHeight + topPadding + bottomPadding)
            padding: 6
            closePolicy: T.Popup.NoAutoClose
            visible: tip.shown && rest.done && !tip.dismissed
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
    }
}
