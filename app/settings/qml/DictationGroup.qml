import QtQuick
import QtQuick.Layouts
import Lumavert.Ui

// The Dictation group of the Dictation tab: the talk key, how recording starts and stops,
// what the pill shows, and how the text is written.
SettingsGroup {
    id: group

    property QtObject pane
    readonly property var values: pane.values
    readonly property var texts: pane.texts

    title: qsTr("Dictation")

    Column {
        width: parent.width
        topPadding: 12
        bottomPadding: 12
        spacing: 12

        RowLayout {
            x: 16
            width: parent.width - 32
            spacing: 16

            RowText {
                objectName: "talkKeyText"
                Layout.fillWidth: true
                title: qsTr("Talk key")
                subtitle: group.texts.talkKeySubtitle
            }
            TalkKeyPicker {
                objectName: "talkKeyPicker"
                visible: group.texts.talkKeyPicked
                keys: group.texts.talkKeys
                selection: group.values.hotkey
                onChosen: function(key) { group.pane.set("hotkey", key) }
            }
        }
        Row {
            objectName: "talkKeyNote"
            visible: group.texts.talkKeyNote !== ""
            x: 16
            width: parent.width - 32
            spacing: 6

            Icon {
                name: "info.circle"
                size: 13
                color: Tokens.ink2
            }
            Text {
                width: parent.width - 19
                wrapMode: Text.Wrap
                text: group.texts.talkKeyNote
                textFormat: Text.PlainText
                // The only place that says what stands in for the key: a screen reader reads it.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
    RowDivider { visible: group.values.waylandSession }
    ToggleRow {
        objectName: "readKeyboardDevices"
        visible: group.values.waylandSession
        title: qsTr("Read the keyboard devices")
        subtitle: qsTr("Where this desktop lets no app hear a held key, Lumavert can watch the talk key on the keyboard devices themselves. It then sees every key you type, in every app, passwords included; it acts only on the talk key and keeps nothing. Needs membership of the “input” group; takes effect when Lumavert starts again.")
        isOn: group.values.readKeyboardDevices
        onToggled: function(on) { group.pane.set("readKeyboardDevices", on) }
    }
    RowDivider { visible: group.texts.tapsHeard }
    ToggleRow {
        objectName: "tapToToggle"
        visible: group.texts.tapsHeard
        title: qsTr("Tap to start, tap to stop")
        subtitle: qsTr("Easier on your hands.")
        isOn: group.values.tapToToggle
        onToggled: function(on) { group.pane.set("tapToToggle", on) }
    }
    SettingsReveal {
        RowDivider { visible: group.texts.tapsHeard && !group.values.tapToToggle }
        ToggleRow {
            objectName: "doubleTapLock"
            visible: group.texts.tapsHeard && !group.values.tapToToggle
            title: group.texts.doubleTapTitle
            isOn: group.values.doubleTapLock
            onToggled: function(on) { group.pane.set("doubleTapLock", on) }
        }
    }
    RowDivider {}
    PillStyleRow {
        pane: group.pane
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Add corrected words automatically")
        subtitle: qsTr("Names you fix right after dictating go into your Dictionary, marked ✨.")
        isOn: group.values.learnWords
        onToggled: function(on) { group.pane.set("learnWords", on) }
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Match each app's tone")
        subtitle: qsTr("Formal in email, relaxed in chat. Adds a short second step.")
        isOn: group.values.cleanupPass
        onToggled: function(on) { group.pane.set("cleanupPass", on) }
    }
    RowDivider {}
    ToggleRow {
        title: qsTr("Match the chat's language")
        subtitle: qsTr("Speak any language: in a chat, it's written in the language you write there. Say “in English, …” for one message.")
        isOn: group.values.matchChatLanguage
        onToggled: function(on) { group.pane.set("matchChatLanguage", on) }
    }
}
