import QtQuick
import Lumavert.Ui

// The Meetings tab: when to offer notes, how notes are taken, and the calendar. The switches
// are read once, when the tab is made, and each change is saved at once.
Column {
    id: tab

    property QtObject pane
    property var settings: ({})

    width: parent ? parent.width : implicitWidth
    spacing: 24
    Component.onCompleted: settings = pane.meetingSettings()

    function change(name, value) {
        const next = Object.assign({}, settings)
        next[name] = value
        settings = next
        pane.setMeetingSetting(name, value)
    }

    SettingsGroup {
        title: qsTr("When a call starts")

        ToggleRow {
            objectName: "offers"
            title: qsTr("Offer to take notes")
            detail: qsTr("When Zoom, Meet, Teams or another call app starts using the microphone. Lumavert asks first; it never records on its own.")
            isOn: tab.settings.offers === true
            onToggled: function(on) { tab.change("offers", on) }
        }
    }
    SettingsGroup {
        title: qsTr("Notes")

        ToggleRow {
            title: qsTr("Open the notepad when notes start")
            detail: qsTr("It sits beside the call for your notes, the live transcript and “What did I miss?”.")
            isOn: tab.settings.notepad === true
            onToggled: function(on) { tab.change("notepad", on) }
        }
        RowDivider {}
        SettingsRow {
            title: qsTr("Write notes in")
            detail: qsTr("The summary, key points and next steps. The transcript stays in the language that was spoken.")

            SettingsPicker {
                objectName: "notesLanguage"
                choices: tab.pane.notesLanguages
                value: tab.settings.language === undefined ? "" : tab.settings.language
                accessibleName: qsTr("Write notes in")
                onChosen: function(value) { tab.change("language", value) }
            }
        }
        RowDivider {}
        ToggleRow {
            title: qsTr("Live transcript during the call")
            detail: qsTr("Sends a few minutes of audio at a time as the meeting goes, instead of all of it at the end. The same audio is sent either way.")
            isOn: tab.settings.live === true
            onToggled: function(on) { tab.change("live", on) }
        }
    }
    SettingsGroup {
        title: qsTr("Calendar")

        ToggleRow {
            objectName: "calendar"
            title: qsTr("Use my calendar for names and reminders")
            detail: tab.pane.calendarAccess === "unavailable"
                ? qsTr("No calendar service is connected on this computer yet.")
                : qsTr("Only attendees' names are sent: to label who said what, and to spell them right when you dictate.")
            enabled: tab.pane.calendarAccess !== "unavailable"
            isOn: tab.pane.calendarAccess === "on"
            onToggled: function(on) { tab.pane.setCalendarEnabled(on) }
        }
        RowDivider { visible: tab.pane.calendarAccess === "denied" }
        SettingsRow {
            objectName: "calendarDenied"
            visible: tab.pane.calendarAccess === "denied"
            title: qsTr("Calendar access is off for Lumavert")

            QuietButton {
                text: qsTr("Open system settings")
                onClicked: tab.pane.openCalendarSettings()
            }
        }
    }
}
