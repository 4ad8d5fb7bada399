import QtQuick
import Lumavert.Ui
import Lumavert.App

// A feature intro as a sheet: the story always plays, and "Got it" closes it.
Rectangle {
    id: sheet

    property string kind: "drafts"
    property bool snapshotMode: false
    signal finished()

    width: 680
    implicitHeight: column.implicitHeight + 48
    color: Tokens.canvas

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        FeatureIntro {
            width: parent.width
            kind: sheet.kind
            forcedMode: "play"
            snapshotMode: sheet.snapshotMode
        }
        Item {
            width: parent.width
            height: gotIt.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: names.headline
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            PrimaryButton {
                id: gotIt
                objectName: "gotIt"
                anchors.right: parent.right
                text: qsTr("Got it")
                onClicked: sheet.finished()
            }
        }
    }
    FeatureIntroModel { id: names; kind: sheet.kind }
    Keys.onReturnPressed: sheet.finished()
}
