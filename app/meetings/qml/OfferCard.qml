import QtQuick
import Qt.labs.platform as Platform
import Lumavert.App
import Lumavert.Ui

// The card of the four offers: a symbol tile and a title, a detail that wraps, and the buttons.
GlassSurface {
    id: offer

    property string symbol
    property string title
    property string detail
    property string primary
    // Shows the "Every call" box, whose state is `everyCall`.
    property bool offersEveryCall: false
    property bool everyCall: false
    // The one item of the "…" menu; no menu when empty.
    property string menuTitle
    // The meetings tour finds the card by this name; none when empty.
    property string anchor
    signal primaryPressed()
    signal notNowPressed()
    signal menuPicked()
    signal tipWanted(string text, point at)
    signal tipDone()

    readonly property color ink: Tokens.floatingInk(1)

    objectName: "offerCard"
    width: 470
    height: column.implicitHeight + 32
    glassStyle: "floating"
    radius: 22
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    // The meetings tour finds the card through it; it takes no clicks.
    Loader {
        anchors.fill: parent
        active: offer.anchor !== ""
        sourceComponent: TourAnchorReporter {
            objectName: "tourAnchor-" + offer.anchor
            anchor: offer.anchor
        }
    }

    Column {
        id: column
        x: 18
        y: 16
        width: parent.width - 36
        spacing: 0

        Row {
            spacing: 10
            width: parent.width
            DiagonalGradient {
                id: tile
                width: 30
                height: 30
                radius: 9
                colors: Tokens.aiColors
                Icon {
                    anchors.centerIn: parent
                    name: offer.symbol
                    size: 14
                    color: "white"
                }
                // Cards cannot be kept out of screen shares here; the tile says so.
                HoverHandler {
                    onHoveredChanged: {
                        if (hovered)
                            offer.tipWanted("It can show in screen shares. Turn it off in Meeting settings.",
                                            tile.mapToGlobal(0, tile.height + 4))
                        else
                            offer.tipDone()
                    }
                }
            }
            Text {
                objectName: "offerTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - tile.width - parent.spacing
                text: offer.title
                textFormat: Text.PlainText
                font.family: Typography.body.family
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: offer.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "offerDetail"
            width: parent.width
            text: offer.detail
            textFormat: Text.PlainText
            font.family: Typography.body.family
            font.pixelSize: 13
            color: Tokens.floatingInk(0.68)
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 12 }
        Row {
            id: buttons
            width: parent.width
            spacing: 8
            CardButton {
                id: primaryButton
                objectName: "offerPrimary"
                anchors.verticalCenter: parent.verticalCenter
                label: offer.primary
                weight: Font.DemiBold
                padding: 13
                minimumHeight: 28
                filled: true
                fill: Tokens.primary
                ink: Tokens.inkOnPrimary
                onClicked: offer.primaryPressed()
            }
            CardButton {
                id: notNowButton
                objectName: "offerNotNow"
                anchors.verticalCenter: parent.verticalCenter
                label: "Not now"
                weight: Font.Medium
                padding: 8
                minimumHeight: 28
                ink: Tokens.floatingInk(0.62)
                onClicked: offer.notNowPressed()
            }
            Item {
                height: 1
                width: Math.max(8, buttons.width - primaryButton.width - notNowButton.width
                                - (everyCallBox.visible ? everyCallBox.width + buttons.spacing : 0)
                                - (menuButton.visible ? menuButton.width + buttons.spacing : 0)
                                - 2 * buttons.spacing)
            }
            Row {
                id: everyCallBox
                objectName: "everyCall"
                visible: offer.offersEveryCall
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Accessible.role: Accessible.CheckBox
                Accessible.name: "Every call"
                Accessible.checkable: true
                Accessible.checked: offer.everyCall
                Accessible.onToggleAction: offer.everyCall = !offer.everyCall
                Accessible.onPressAction: offer.everyCall = !offer.everyCall
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 4
                    color: offer.everyCall ? Tokens.primary : "transparent"
                    border.width: offer.everyCall ? 0 : 1
                    border.color: Tokens.floatingInk(0.4)
                    Icon {
                        anchors.centerIn: parent
                        visible: offer.everyCall
                        name: "checkmark"
                        size: 10
                        color: Tokens.inkOnPrimary
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Every call"
                    textFormat: Text.PlainText
                    font.family: Typography.body.family
                    font.pixelSize: 12
                    color: Tokens.floatingInk(0.68)
                }
                TapHandler { onTapped: offer.everyCall = !offer.everyCall }
            }
            Item {
                id: menuButton
                objectName: "offerMenu"
                visible: offer.menuTitle !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "More"
                Accessible.onPressAction: menu.open(menuButton)
                activeFocusOnTab: true
                Keys.onSpacePressed: menu.open(menuButton)
                Keys.onReturnPressed: menu.open(menuButton)
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: "ellipsis"
                    size: 16
                    color: Tokens.floatingInk(0.6)
                }
                TapHandler { onTapped: menu.open(menuButton) }
                // A window of its own: the card's panel is too short to hold a menu.
                Platform.Menu {
                    id: menu
                    Platform.MenuItem {
                        text: offer.menuTitle
                        onTriggered: offer.menuPicked()
                    }
                }
            }
        }
    }
}
