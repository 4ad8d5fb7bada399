import QtQuick
import Lumavert.Ui

// The small floating card near the bottom of the screen that tells about an update: ready to
// install, or just updated to.
Item {
    id: view

    // An UpdateCardModel.
    property QtObject model

    implicitWidth: 480
    implicitHeight: 140

    GlassSurface {
        id: card
        objectName: "card"
        visible: view.model && view.model.shown
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Room for the rim's glow inside the panel.
        anchors.bottomMargin: 8
        width: 460
        height: content.implicitHeight + 28
        glassStyle: "pill"
        radius: 18
        edge: true

        Column {
            id: content
            x: 18
            y: 14
            width: card.width - 36
            spacing: 8

            Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 15
                    name: view.model && view.model.ready ? "arrow.down.circle.fill" : "checkmark.circle.fill"
                    color: Tokens.floatingInk(1)
                }
                Text {
                    objectName: "cardTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: content.width - 23
                    text: view.model ? view.model.title : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.DemiBold)
                    color: Tokens.floatingInk(1)
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "summary"
                visible: text !== ""
                width: content.width
                text: view.model ? view.model.summary : ""
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.floatingInk(0.6)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                width: content.width
                height: 26

                Row {
                    spacing: 8
                    UpdateCardButton {
                        objectName: "whatsNewButton"
                        text: qsTr("What's new")
                        look: "tinted"
                        onClicked: view.model.whatsNew()
                    }
                    UpdateCardButton {
                        objectName: "installButton"
                        visible: view.model && view.model.ready
                        text: qsTr("Install now")
                        look: "strong"
                        onClicked: view.model.install()
                    }
                }
                UpdateCardButton {
                    objectName: "dismissButton"
                    anchors.right: parent.right
                    text: view.model && view.model.ready ? qsTr("Later") : qsTr("Close")
                    look: "outlined"
                    onClicked: view.model.dismiss()
                }
            }
        }
    }
}
