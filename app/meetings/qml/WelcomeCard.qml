import QtQuick
import Lumavert.Ui

// The invitation to take the meetings tour, until it has been seen.
Rectangle {
    id: card

    // MeetingsPageModel.
    property var model

    objectName: "welcomeCard"
    visible: !!(model && !model.tourSeen)
    height: visible ? 88 : 0
    radius: 16
    color: Tokens.surface
    border.width: 1.5
    border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.6)

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1.5
        radius: 15
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, Tokens.dark ? 0.24 : 0.18) }
            GradientStop { position: 1; color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, Tokens.dark ? 0.07 : 0.05) }
        }
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        // Looks like a button to press, so a click on it starts the tour as the button does;
        // the keyboard and screen readers have that button beside it, so this one stays out of
        // their way.
        Rectangle {
            objectName: "playTour"
            width: 48
            height: 48
            radius: 24
            color: Tokens.primary
            opacity: !tourButton.enabled ? 0.4 : playMouse.pressed ? 0.8 : 1
            Accessible.ignored: true
            Icon {
                anchors.centerIn: parent
                name: "play.fill"
                size: 17
                color: Tokens.inkOnPrimary
            }
            MouseArea {
                id: playMouse
                anchors.fill: parent
                enabled: tourButton.enabled
                cursorShape: Qt.PointingHandCursor
                onClicked: card.model.startTour()
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: "Welcome to Meetings"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                objectName: "welcomeLine"
                // The buttons are off while the tour runs or a meeting records: say so.
                text: card.model && card.model.tourRunning ? "The tour is running. Esc ends it."
                    : card.model && card.model.recording ? "The tour can start once this recording ends."
                    : "See how Lumavert takes notes in your calls, in 2 minutes."
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
    Rectangle {
        id: tourButton
        objectName: "startTour"
        readonly property bool enabled: !!(card.model && !card.model.tourRunning && !card.model.recording)
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: tourLabel.implicitWidth + 40
        height: 34
        radius: 17
        color: Tokens.dark ? "white" : "black"
        opacity: !enabled ? 0.4 : tourMouse.pressed ? 0.8 : 1
        Accessible.role: Accessible.Button
        Accessible.name: "Start the tour"
        Accessible.onPressAction: if (enabled) card.model.startTour()
        activeFocusOnTab: true
        Keys.onSpacePressed: if (enabled) card.model.startTour()
        Keys.onReturnPressed: if (enabled) card.model.startTour()
        FocusMark {}
        Text {
            id: tourLabel
            anchors.centerIn: parent
            text: "Start the tour"
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.DemiBold)
            color: Tokens.dark ? "black" : "white"
        }
        MouseArea {
            id: tourMouse
            anchors.fill: parent
            enabled: tourButton.enabled
            onClicked: card.model.startTour()
        }
    }
}
