import QtQuick
import Lumavert.Ui

// The offer to take notes when a call starts, for the call application's name.
GlassSurface {
    id: offer

    required property string app
    required property QtObject viewModel
    readonly property color ink: Tokens.floatingInk(1)

    objectName: "suggestionPill"
    width: row.implicitWidth + 32 - 6
    height: 36
    glassStyle: "pill"
    radius: -1

    component OfferButton: Rectangle {
        id: button
        property string action
        property bool accent: false
        readonly property string title: offer.viewModel.actionTitle(action)
        objectName: "offer-" + action
        anchors.verticalCenter: parent.verticalCenter
        width: label.implicitWidth + 20
        height: 24
        radius: 12
        color: accent ? Tokens.accentFill(Theme.pillStyle) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.onPressAction: offer.viewModel.pressOffer(action)
        Text {
            id: label
            anchors.centerIn: parent
            text: button.title
            textFormat: Text.PlainText
            font: button.accent ? Typography.bodyStrong : Typography.body
            color: button.accent ? offer.ink : Tokens.floatingInk(0.72)
        }
        MouseArea { anchors.fill: parent; onClicked: offer.viewModel.pressOffer(button.action) }
    }

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "record.circle"
            size: 14
            color: Tokens.danger
        }
        Text {
            objectName: "suggestionText"
            anchors.verticalCenter: parent.verticalCenter
            text: offer.app + " — take notes?"
            textFormat: Text.PlainText
            font: Typography.body
            color: offer.ink
            elide: Text.ElideMiddle
            width: Math.min(implicitWidth, 260)
        }
        OfferButton { action: "startMeetingNotes"; accent: true }
        OfferButton { action: "notNow" }
        OfferButton { action: "muteSuggestedApp" }
    }
}
