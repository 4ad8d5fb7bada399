import QtQuick
import Lumavert.Ui

// The application's mark, name and exact version, a manual update check and first-run setup.
Column {
    id: card

    property QtObject pane

    width: parent ? parent.width : implicitWidth
    topPadding: 24
    bottomPadding: 24
    spacing: 12

    LumavertMark {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        Accessible.ignored: true
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Lumavert"
            textFormat: Text.PlainText
            font: Typography.sized(22, Font.DemiBold)
            color: Tokens.ink
        }
        TextEdit {
            objectName: "versionLine"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 4
            readOnly: true
            selectByMouse: true
            text: card.pane.versionLine
            textFormat: TextEdit.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 4
        spacing: 8

        QuietButton {
            objectName: "checkForUpdates"
            visible: card.pane.canCheckForUpdates
            text: qsTr("Check for updates…")
            onClicked: card.pane.checkForUpdates()
        }
        QuietButton {
            objectName: "showSetup"
            text: qsTr("Show setup again")
            onClicked: card.pane.showSetupAgain()
        }
    }
}
