import QtQuick
import Lumavert.Ui

// The compact offer to take notes when a call starts, for the call application's name:
// "Start notes", "Not now", and behind "…" "Don't ask for this app". Every answer only posts its
// pill action; the pill goes when the receiver changes its state.
GlassSurface {
    id: offer

    required property string app
    required property QtObject viewModel
    readonly property color ink: Tokens.floatingInk(1)
    // The menu opens in a window of its own, which a pill window's input region cannot cut.
    // Made when first opened: nothing else the pill shows needs Qt.labs.platform.
    readonly property alias menu: moreMenu.item

    objectName: "suggestionPill"
    // Everything in the row but the spacer's stretch: the spacer's 12 and the gaps included.
    readonly property real contentWidth: symbol.width + label.implicitWidth + start.width
        + notNow.implicitWidth + more.width + 5 * row.spacing + 12
    width: Math.max(420, contentWidth + 36)
    height: 42
    glassStyle: "pill"
    radius: -1
    Accessible.role: Accessible.Grouping
    Accessible.name: offer.app + ". Take meeting notes?"

    Row {
        id: row
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Icon {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            name: "person.2.wave.2"
            size: 12
            color: offer.ink
        }
        Text {
            id: label
            objectName: "suggestionText"
            anchors.verticalCenter: parent.verticalCenter
            text: offer.app + " — take notes?"
            textFormat: Text.PlainText
            font.family: Typography.body.family
            font.pixelSize: 13
            color: offer.ink
            maximumLineCount: 1
        }
        // The spacer: at least 12, and whatever the minimum width leaves over.
        Item {
            width: 12 + Math.max(0, 420 - 36 - offer.contentWidth)
            height: 1
        }
        Rectangle {
            id: start
            objectName: "offer-startMeetingNotes"
            anchors.verticalCenter: parent.verticalCenter
            width: startLabel.implicitWidth + 20
            height: Math.max(24, startLabel.implicitHeight + 6)
            radius: height / 2
            color: Tokens.accentFill(Theme.pillStyle)
            Accessible.role: Accessible.Button
            Accessible.name: startLabel.text
            Accessible.onPressAction: offer.viewModel.pressOffer("startMeetingNotes")
            Text {
                id: startLabel
                anchors.centerIn: parent
                text: offer.viewModel.actionTitle("startMeetingNotes")
                textFormat: Text.PlainText
                font.family: Typography.body.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: offer.ink
            }
            MouseArea { anchors.fill: parent; onClicked: offer.viewModel.pressOffer("startMeetingNotes") }
        }
        Text {
            id: notNow
            objectName: "offer-notNow"
            anchors.verticalCenter: parent.verticalCenter
            text: offer.viewModel.actionTitle("notNow")
            textFormat: Text.PlainText
            font.family: Typography.body.family
            font.pixelSize: 13
            color: Tokens.floatingInk(0.6)
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: offer.viewModel.pressOffer("notNow")
            MouseArea { anchors.fill: parent; onClicked: offer.viewModel.pressOffer("notNow") }
        }
        Item {
            id: more
            objectName: "offer-more"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 24
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "More"
            Accessible.onPressAction: offer.openMenu()
            Icon {
                anchors.centerIn: parent
                name: "ellipsis"
                size: 14
                color: Tokens.floatingInk(0.6)
            }
            MouseArea { anchors.fill: parent; onClicked: offer.openMenu() }
        }
    }

    function openMenu() {
        if (!moreMenu.item)
            moreMenu.setSource("SuggestionMenu.qml", { viewModel: offer.viewModel })
        moreMenu.item.open(more)
    }

    Loader {
        id: moreMenu
    }
}
