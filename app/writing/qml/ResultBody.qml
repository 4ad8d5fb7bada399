import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// A tool's output and what can be done with it: put it in place, copy it, refine it, or ask
// for another version; and the offer to keep an instruction as a tool.
Column {
    id: body

    property QtObject panel
    readonly property QtObject model: panel ? panel.model : null
    PanelInk { id: colors }

    spacing: 12

    Row {
        objectName: "unchanged"
        visible: body.model.outcomeUnchanged
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            color: colors.success
            size: 16
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: body.panel.unchangedNotice
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: colors.success
        }
    }
    Rectangle {
        objectName: "output"
        visible: !body.model.outcomeUnchanged
        width: parent.width
        height: Math.min(260, output.implicitHeight)
        radius: 12
        color: colors.group

        Flickable {
            anchors.fill: parent
            contentHeight: output.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            TextEdit {
                id: output
                objectName: "outputText"
                width: parent.width
                padding: 12
                readOnly: true
                selectByMouse: true
                text: body.model.outcomeText
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Typography.sized(14, Font.Normal)
                color: colors.of(1.0)
                selectionColor: Tokens.selection
                horizontalAlignment: body.panel.resultRightToLeft ? TextEdit.AlignRight
                                                                  : TextEdit.AlignLeft
            }
        }
    }
    Item {
        objectName: "actions"
        visible: !body.model.outcomeUnchanged
        width: parent.width
        height: 34

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            FilledButton {
                objectName: "replace"
                visible: body.panel.showsReplace
                text: body.panel.replaceTitle
                onClicked: body.panel.replaceResult()
            }
            FilledButton {
                objectName: "copyFilled"
                visible: !body.panel.showsReplace
                systemImage: "doc.on.doc"
                text: "Copy"
                onClicked: body.panel.copyResult()
            }
            QuietButton {
                objectName: "copy"
                visible: body.panel.showsReplace
                text: "Copy"
                onClicked: body.panel.copyResult()
            }
        }
        PlainButton {
            objectName: "tryAgain"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: body.panel.showsTryAgain
            systemImage: "arrow.clockwise"
            text: "Try again"
            onClicked: body.model.tryAgain()
        }
    }
    Item {
        objectName: "refine"
        visible: body.panel.showsLengthChips || body.panel.showsToneChips || body.panel.showsOtherTools
        width: parent.width
        height: 26

        Row {
            spacing: 6
            Chip {
                objectName: "shorter"
                visible: body.panel.showsLengthChips
                text: "Shorter"
                onClicked: body.model.refine(0)
            }
            Chip {
                objectName: "longer"
                visible: body.panel.showsLengthChips
                text: "Longer"
                onClicked: body.model.refine(1)
            }
            Chip {
                objectName: "evenMore"
                visible: body.panel.showsToneChips
                text: "Even more"
                onClicked: body.model.refine(2)
            }
            Chip {
                objectName: "softer"
                visible: body.panel.showsToneChips
                text: "Softer"
                onClicked: body.model.refine(3)
            }
        }
        PlainButton {
            objectName: "otherTools"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: body.panel.showsOtherTools
            text: "Other tools"
            tint: colors.of(0.76)
            onClicked: body.model.showOtherTools()
        }
    }
    Column {
        objectName: "saveOffer"
        visible: body.panel.saveOfferLine !== ""
        width: parent.width
        spacing: 6
        Row {
            width: parent.width
            spacing: 6
            Icon { name: "sparkles"; color: colors.of(0.76); size: 13 }
            Text {
                width: parent.width - 20
                text: body.panel.saveOfferLine
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.of(0.76)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Row {
            spacing: 8
            QuietButton {
                objectName: "saveTool"
                controlSize: "small"
                text: "Save as a tool"
                onClicked: body.model.saveOfferedTool()
            }
            PlainButton {
                objectName: "notNow"
                anchors.verticalCenter: parent.verticalCenter
                text: "Not now"
                tint: colors.of(0.76)
                onClicked: body.model.dismissSaveOffer()
            }
        }
    }
    Row {
        objectName: "saved"
        visible: body.panel.saveOfferLine === "" && body.panel.savedLine !== ""
        width: parent.width
        spacing: 6
        Icon { name: "checkmark.circle"; color: colors.success; size: 13 }
        Text {
            width: parent.width - 20
            text: body.panel.savedLine
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: colors.success
            wrapMode: Text.Wrap
        }
    }
}
