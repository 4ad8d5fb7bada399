import QtQuick
import Lumavert.Ui

// The standard empty state: a large symbol, a title and a line that says why.
Item {
    id: page

    property string symbol
    property string title
    property string description

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        spacing: 10

        Icon {
            objectName: "emptySymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 44
            name: page.symbol
            color: Tokens.ink3
        }
        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            textFormat: Text.PlainText
            font: Typography.sized(20, Font.DemiBold)
            color: Tokens.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "emptyDescription"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.description
            textFormat: Text.PlainText
            font: Typography.body
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
    }
}
