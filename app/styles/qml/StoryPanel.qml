import QtQuick
import Lumavert.Ui
import Lumavert.App

// A labelled card on a story's stage: the label heads it, the content follows.
Rectangle {
    id: panel

    property string label
    default property alias content: holder.data

    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: IntroStage.cardFill
    border.width: 1
    border.color: IntroStage.cardEdge

    Column {
        id: column
        x: 12
        y: 12
        width: panel.width - 24
        spacing: 8
        Text {
            text: panel.label
            textFormat: Text.PlainText
            font: Typography.sized(11, Font.DemiBold)
            color: IntroStage.stageMuted
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
}
