import QtQuick
import Lumavert.Ui

// The card panel's root: the card for the controller's content, at the bottom of a frame 560
// wide and as high as the panel is for that card. `cardRect` is where the card is drawn.
Item {
    id: view

    required property QtObject card
    readonly property string kind: card.kind
    readonly property rect cardRect: themed.item ? themed.item.drawn : Qt.rect(0, 0, 0, 0)
    readonly property real cardRadius: {
        const shown = themed.item ? themed.item.cardItem : null
        if (!shown)
            return 0
        return shown.radius < 0 ? cardRect.height / 2 : shown.radius
    }
    signal drawnAreaChanged()
    onCardRectChanged: drawnAreaChanged()
    onCardRadiusChanged: drawnAreaChanged()

    width: 560
    height: card.panelHeight

    readonly property string detailText: "Summary, decisions and next steps, with everyone's names."

    ThemedRoot {
        id: themed
        anchors.fill: parent
        content: Component {
            Item {
                id: frame
                readonly property Item cardItem: loader.item
                // The frame lies on the view, so its coordinates are the view's.
                readonly property rect drawn: loader.item && loader.item.visible
                                              ? Qt.rect(loader.x, loader.y, loader.item.width, loader.item.height)
                                              : Qt.rect(0, 0, 0, 0)

                Loader {
                    id: loader
                    objectName: "cardLoader"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: item && view.card.panelHeight > 64 ? 14 : 11
                    sourceComponent: {
                        switch (view.kind) {
                        case "suggestion": return suggestionCard
                        case "upcoming": return upcomingCard
                        case "demo": return demoCard
                        case "captions": return captionsCard
                        case "warning": return warningCard
                        case "ending": return endingCard
                        case "tip": return tipCard
                        case "notesOn": return notesOnCard
                        default: return null
                        }
                    }
                }
            }
        }
    }

    Component {
        id: suggestionCard
        OfferCard {
            symbol: "video.fill"
            title: view.card.text + ". Take notes?"
            detail: view.detailText
            primary: "Take notes"
            menuTitle: "Don't ask for this app"
            onPrimaryPressed: view.card.takeNotes()
            onNotNowPressed: view.card.notNow()
            onMenuPicked: view.card.muteApp()
            onTipWanted: (text, at) => view.card.showToolTip(text, at)
            onTipDone: view.card.hideToolTip()
        }
    }
    Component {
        id: upcomingCard
        OfferCard {
            symbol: "calendar"
            title: (view.card.text === "" ? "A meeting" : view.card.text) + " starts in a minute"
            detail: view.detailText
            primary: "Take notes"
            onPrimaryPressed: view.card.takeNotes()
            onNotNowPressed: view.card.notNow()
            onTipWanted: (text, at) => view.card.showToolTip(text, at)
            onTipDone: view.card.hideToolTip()
        }
    }
    Component {
        id: demoCard
        OfferCard {
            symbol: "video.fill"
            title: "Demo call with " + view.card.text + ". Take notes?"
            detail: view.detailText
            primary: "Take notes"
            anchor: "cardPrimary"
            onPrimaryPressed: view.card.takeNotes()
            onNotNowPressed: view.card.notNow()
            onTipWanted: (text, at) => view.card.showToolTip(text, at)
            onTipDone: view.card.hideToolTip()
        }
    }
    Component {
        id: captionsCard
        // "Every call" is the card's own until "Use captions" stores it.
        OfferCard {
            symbol: "dollarsign"
            title: "Spend about " + view.card.captionsSavingPercent + "% less on this call"
            detail: "Lumavert reads " + view.card.text
                    + "'s captions instead of sending the call's audio to Gemini. Only you see them."
            primary: "Use captions"
            offersEveryCall: true
            onPrimaryPressed: view.card.useCaptions(everyCall)
            onNotNowPressed: view.card.notNow()
            onTipWanted: (text, at) => view.card.showToolTip(text, at)
            onTipDone: view.card.hideToolTip()
        }
    }
    Component {
        id: warningCard
        WarningCard { card: view.card }
    }
    Component {
        id: endingCard
        EndingCard { card: view.card }
    }
    Component {
        id: tipCard
        CapsuleCard {
            objectName: "tipCard"
            minimumWidth: 0
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "captions.bubble"
                size: 13
                color: Tokens.floatingInk(1)
            }
            Text {
                objectName: "tipText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 540 - 36 - 23)
                text: view.card.text
                textFormat: Text.PlainText
                font.family: Typography.body.family
                font.pixelSize: 13
                color: Tokens.floatingInk(1)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: notesOnCard
        CapsuleCard {
            id: notesOn
            objectName: "notesOnCard"
            // Read as the card comes up: the notepad opening later leaves the button.
            readonly property bool offerNotes: !notepadAtStart
            property bool notepadAtStart: false
            Component.onCompleted: notepadAtStart = view.card.notepadShown
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: Tokens.dark ? "#ff756d" : "#ca0014"
            }
            Text {
                id: notesOnText
                anchors.verticalCenter: parent.verticalCenter
                text: "Notes on — let others know"
                textFormat: Text.PlainText
                font.family: Typography.body.family
                font.pixelSize: 13
                color: Tokens.floatingInk(1)
            }
            naturalWidth: spacer.taken + spacer.minimum
            CardSpacer {
                id: spacer
                taken: 7 + notesOnText.width + (addNotes.visible ? addNotes.width + 30 : 20)
            }
            CardButton {
                id: addNotes
                objectName: "addMyNotes"
                visible: notesOn.offerNotes
                anchors.verticalCenter: parent.verticalCenter
                label: "Add my notes"
                weight: Font.DemiBold
                filled: true
                fill: Tokens.accentFill(Theme.pillStyle)
                onClicked: view.card.addMyNotes()
            }
        }
    }
}
