import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// The General group: the user's name, opening at login, the bar, screen shares, celebrations.
SettingsGroup {
    id: group

    property QtObject pane
    readonly property var values: pane.values

    title: qsTr("General")

    SettingsRow {
        title: qsTr("Your name")
        subtitle: qsTr("How Lumavert signs for you and fills forms.")

        Controls.TextField {
            id: nameField
            objectName: "userName"
            width: 200
            height: 28
            // Read once: a name typed here is never replaced while the window is open.
            Component.onCompleted: text = group.pane.storedUserName()
            placeholderText: group.pane.accountFullName
            placeholderTextColor: Tokens.ink3
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink
            leftPadding: 8
            rightPadding: 8
            Accessible.name: qsTr("Your name")
            onTextEdited: group.pane.setUserName(text)
            background: Rectangle {
                radius: 6
                color: Tokens.canvas
                border.width: nameField.activeFocus ? 1 : 0.5
                border.color: nameField.activeFocus ? Tokens.primary : Tokens.hairline
            }
        }
    }
    RowDivider {}
    ToggleRow {
        objectName: "launchAtLogin"
        title: qsTr("Open at login")
        detail: group.values.loginNeedsApproval
            ? qsTr("Waiting for approval in system settings › Login Items.") : ""
        isOn: group.values.launchAtLogin
        onToggled: function(on) { group.pane.set("launchAtLogin", on) }
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Always show the Lumavert bar")
        isOn: group.values.showIdleDot
        onToggled: function(on) { group.pane.set("showIdleDot", on) }
    }
    RowDivider {}
    ToggleRow {
        objectName: "screenShares"
        title: qsTr("Show Lumavert in screen shares and recordings")
        subtitle: qsTr("Linux can't keep windows out of a screen share, so the bar and panels always show.")
        enabled: false
        isOn: true
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Celebrate milestones and weekly recaps")
        subtitle: qsTr("At most once a day.")
        isOn: group.values.celebrations
        onToggled: function(on) { group.pane.set("celebrations", on) }
    }
    RowDivider {}
    SettingsRow {
        objectName: "voiceNoteDefault"
        title: qsTr("Open voice notes with Lumavert")
        subtitle: qsTr("WhatsApp and Telegram voice notes.")

        VoiceNoteDefaultControl { preview: group.pane.isPreview }
    }
}
