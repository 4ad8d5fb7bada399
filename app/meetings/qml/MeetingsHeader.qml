import QtQuick
import Lumavert.Ui

// The Meetings page's title row: the title, the settings menu, and "Start recording", or
// "Open notepad" while a meeting records.
Item {
    id: header

    // MeetingsPageModel.
    property var model
    readonly property bool recording: !!(model && model.recording)

    implicitHeight: Math.max(title.implicitHeight, 34)

    Text {
        id: title
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: "Meetings"
        textFormat: Text.PlainText
        font: Typography.pageTitle
        color: Tokens.ink
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Item {
            id: settings
            objectName: "settingsMenuButton"
            width: 34
            height: 34
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Meeting settings"
            Accessible.onPressAction: settingsMenu.popup(settings, 0, settings.height)
            activeFocusOnTab: true
            Keys.onSpacePressed: settingsMenu.popup(settings, 0, settings.height)
            Keys.onReturnPressed: settingsMenu.popup(settings, 0, settings.height)
            FocusMark {}
            Icon {
                anchors.centerIn: parent
                name: "gearshape"
                size: 15
                color: Tokens.ink2
            }
            MouseArea {
                id: settingsMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: settingsMenu.popup(settings, 0, settings.height)
            }
            ShellToolTip {
                shown: settingsMouse.containsMouse && !settingsMenu.visible
                text: "Meeting settings"
            }
            ShellMenu {
                id: settingsMenu
                ShellMenuItem {
                    text: "Meeting settings…"
                    onTriggered: header.model.openMeetingSettings()
                }
                ShellMenuItem {
                    text: "Watch the tour again"
                    onTriggered: header.model.startTour()
                }
            }
        }
        // Why Start recording is off: the tour is under way.
        Row {
            objectName: "tourRunningSign"
            visible: !!(header.model && header.model.tourRunning)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ThinkingDots { anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "tourRunningText"
                anchors.verticalCenter: parent.verticalCenter
                text: "The tour is running \u00b7 Esc ends it"
                textFormat: Text.PlainText
                font: Typography.caption
                color: Tokens.ink2
            }
        }
        FilledButton {
            objectName: "startRecording"
            visible: !header.recording
            text: "Start recording"
            systemImage: "record.circle"
            enabled: !!(header.model && !header.model.tourRunning)
            onClicked: header.model.startRecording()
        }
        QuietButton {
            objectName: "openNotepad"
            visible: header.recording
            controlSize: "large"
            text: "Open notepad"
            onClicked: header.model.openNotepad()
        }
    }
}
