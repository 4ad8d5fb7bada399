import QtQuick
import Lumavert.Ui

// The last element of the sidebar's foot: the talk key to hold and the pause menu, or until
// when dictation is paused and a way to resume.
Item {
    id: card

    // A StatusCardModel.
    property QtObject model

    // Made when first opened: the window's first frame does not wait for it.
    property ShellMenu pauseMenu: null

    function openPauseMenu() {
        if (!pauseMenu)
            pauseMenu = pauseMenuMaker.createObject(pauseButton)
        pauseMenu.popup(pauseButton, pauseButton.width - pauseMenu.width, pauseButton.height)
    }

    implicitWidth: 200
    implicitHeight: Math.max(18, pausedRow.visible ? pausedRow.implicitHeight : 0) + 24

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Tokens.alpha(Tokens.surface, 0.7)
        border.width: 0.5
        border.color: Tokens.hairline
    }
    Row {
        id: active
        objectName: "activeRow"
        visible: card.model && !card.model.paused
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Keycap {
            objectName: "talkKey"
            visible: !!card.model && card.model.showsTalkKey
            anchors.verticalCenter: parent.verticalCenter
            label: card.model ? card.model.hotkeyLabel : ""
        }
        Text {
            objectName: "talkKeyLine"
            anchors.verticalCenter: parent.verticalCenter
            text: card.model ? card.model.talkKeyLine : ""
            textFormat: Text.PlainText
            font: Typography.caption
            color: Tokens.ink2
        }
    }
    Item {
        id: pauseButton
        objectName: "pauseButton"
        visible: active.visible
        width: 24
        height: 24
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.onPressAction: card.openPauseMenu()
        activeFocusOnTab: true
        Keys.onSpacePressed: card.openPauseMenu()
        Keys.onReturnPressed: card.openPauseMenu()
        Keys.onEnterPressed: card.openPauseMenu()
        FocusMark {}
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("Pause Lumavert")

        Icon {
            anchors.centerIn: parent
            size: 16
            name: "pause.circle"
            color: Tokens.ink2
        }
        MouseArea {
            id: pauseMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: card.openPauseMenu()
        }
        Component {
            id: pauseMenuMaker
            ShellMenu {
                objectName: "pauseMenu"

                Repeater {
                    model: card.model ? card.model.durations : []
                    ShellMenuItem {
                        objectName: "pause_" + index
                        text: modelData
                        onTriggered: card.model.pause(index)
                    }
                }
            }
        }
        ShellToolTip {
            shown: pauseMouse.containsMouse && !(card.pauseMenu && card.pauseMenu.visible)
            text: qsTr("Pause Lumavert")
        }
    }
    Row {
        id: pausedRow
        objectName: "pausedRow"
        visible: card.model && card.model.paused
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: resume.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            name: "pause.circle.fill"
            color: Tokens.warning
        }
        Text {
            objectName: "pauseLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            text: card.model ? card.model.pauseLabel : ""
            textFormat: Text.PlainText
            font: Typography.caption
            color: Tokens.ink2
            // "Paused until tomorrow" is wider than the sidebar leaves it: wrap, never cut.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Text {
        id: resume
        objectName: "resume"
        visible: card.model && card.model.paused
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Resume")
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.DemiBold)
        color: Tokens.primary
        activeFocusOnTab: true
        Keys.onSpacePressed: card.model.resume()
        Keys.onReturnPressed: card.model.resume()
        Keys.onEnterPressed: card.model.resume()
        FocusMark {}
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: card.model.resume()

        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: card.model.resume()
        }
    }
}
