import QtQuick
import Lumavert.Ui

// The countdown after the call ended: notes stop by themselves at the deadline.
CapsuleCard {
    id: ending

    required property QtObject card
    property int seconds: card.secondsLeft()

    objectName: "endingCard"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: countdown.text
    Component.onCompleted: card.announce("Call ended. Meeting notes stop in 10 seconds.")

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: ending.seconds = ending.card.secondsLeft()
    }
    Connections {
        target: ending.card
        function onContentChanged() { ending.seconds = ending.card.secondsLeft() }
    }

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "phone.down.fill"
        size: 12
        color: Tokens.floatingInk(1)
    }
    Text {
        id: countdown
        objectName: "countdownText"
        anchors.verticalCenter: parent.verticalCenter
        text: "Call ended — notes stop in " + ending.seconds + " s"
        textFormat: Text.PlainText
        font.family: Typography.body.family
        font.pixelSize: 13
        color: Tokens.floatingInk(1)
    }
    naturalWidth: spacer.taken + spacer.minimum
    CardSpacer {
        id: spacer
        taken: 12 + countdown.width + keep.width + stop.width + 40
    }
    CardButton {
        id: keep
        objectName: "keepRecording"
        anchors.verticalCenter: parent.verticalCenter
        label: "Keep recording"
        padding: 0
        ink: Tokens.floatingInk(0.6)
        onClicked: ending.card.keepRecording()
    }
    CardButton {
        id: stop
        objectName: "stopNow"
        anchors.verticalCenter: parent.verticalCenter
        label: "Stop now"
        weight: Font.DemiBold
        filled: true
        fill: Tokens.accentFill(Theme.pillStyle)
        onClicked: ending.card.stopNow()
    }
}
