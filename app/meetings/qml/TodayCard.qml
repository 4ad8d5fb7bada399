import QtQuick
import Lumavert.Ui

// The day's remaining calendar events with "Take notes" for one about to begin, or the line
// that says what it takes to see them.
CardBackground {
    id: card

    // MeetingTodayCard.
    property var today
    // Starts a recording for an event's row.
    signal takeNotes()

    objectName: "todayCard"
    visible: !!today
    height: visible ? implicitHeight : 0
    padding: 20

    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    // The "Take notes" offers move with the clock, not only with the calendar: the card wakes
    // at the moments its rows change, and only while on screen; off screen they are brought up
    // to date when it shows again.
    Binding {
        target: card.today
        property: "onScreen"
        value: card.onScreen
        when: !!card.today
    }
    Component.onDestruction: if (today) today.onScreen = false

    Column {
        width: parent.width
        spacing: 12

        SectionLabel {
            text: "Today"
        }

        Item {
            objectName: "todayMessage"
            visible: !!(card.today && card.today.message !== "")
            width: parent.width
            height: visible ? Math.max(messageText.implicitHeight, todayButton.visible ? todayButton.implicitHeight : 0) : 0
            Icon {
                id: calendarIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "calendar"
                size: 18
                color: Tokens.ink2
            }
            Text {
                id: messageText
                objectName: "todayMessageText"
                anchors.left: calendarIcon.right
                anchors.leftMargin: 12
                anchors.right: todayButton.visible ? todayButton.left : parent.right
                anchors.rightMargin: todayButton.visible ? 12 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: card.today ? card.today.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
            FilledButton {
                id: todayButton
                objectName: "todayButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: card.today ? card.today.button : ""
                onClicked: card.today.runButton()
            }
        }

        Column {
            objectName: "todayEvents"
            width: parent.width
            spacing: 0
            visible: !!(card.today && card.today.events.length > 0)

            Repeater {
                model: card.today ? card.today.events : []
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: parent.width
                    Item {
                        objectName: "todayEvent-" + row.index
                        width: parent.width
                        height: Math.max(title.implicitHeight, takeNotes.visible ? takeNotes.implicitHeight : 0) + 16
                        Text {
                            id: time
                            width: 70
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.time
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                        Text {
                            id: title
                            objectName: "todayEventTitle"
                            anchors.left: time.right
                            anchors.leftMargin: 12
                            anchors.right: takeNotes.visible ? takeNotes.left : parent.right
                            anchors.rightMargin: takeNotes.visible ? 12 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                        }
                        FilledButton {
                            id: takeNotes
                            objectName: "takeNotes"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.modelData.takeNotes
                            text: "Take notes"
                            onClicked: card.takeNotes()
                        }
                    }
                    Rectangle {
                        objectName: "todayDivider"
                        visible: row.index < card.today.events.length - 1
                        width: parent.width
                        height: visible ? 0.5 : 0
                        color: Tokens.hairline
                    }
                }
            }
        }
    }
}
