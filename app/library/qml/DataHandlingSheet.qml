import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// How Lumavert handles the user's data: eight titled sections and "Done".
Controls.Popup {
    id: sheet
    objectName: "dataSheet"

    // The HistoryPageModel, which holds the texts.
    property var page

    anchors.centerIn: parent
    modal: true
    width: 520
    height: Math.min(560, parent ? parent.height - 80 : 560)
    padding: 24
    background: Rectangle { radius: 12; color: Tokens.surface; border.width: 0.5; border.color: Tokens.hairline }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: sheet.close()
        Keys.onEnterPressed: sheet.close()
        Text {
            id: title
            text: "How Lumavert handles your data"
            textFormat: Text.PlainText
            font: Typography.sized(20, Font.Bold)
            color: Tokens.ink
        }
        Flickable {
            anchors.top: title.bottom
            anchors.topMargin: 16
            anchors.bottom: done.top
            anchors.bottomMargin: 16
            width: parent.width
            contentHeight: sections.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            Column {
                id: sections
                width: parent.width - 12
                spacing: 14
                Repeater {
                    model: sheet.visible && sheet.page ? sheet.page.dataSheetSections().length / 2 : 0
                    Column {
                        required property int index
                        readonly property var texts: sheet.page.dataSheetSections()
                        width: sections.width
                        spacing: 4
                        Text {
                            text: parent.texts[2 * parent.index]
                            textFormat: Text.PlainText
                            font: Typography.sized(13, Font.DemiBold)
                            color: Tokens.ink
                        }
                        Text {
                            width: parent.width
                            text: parent.texts[2 * parent.index + 1]
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                }
            }
        }
        QuietButton {
            id: done
            objectName: "dataSheetDone"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: "Done"
            onClicked: sheet.close()
        }
    }
}
