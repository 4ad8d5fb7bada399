import QtQuick
import Lumavert.Ui

// The tool grid: what the tools will work on, the primary tools, the user's own, the rest.
Column {
    id: body

    property QtObject panel
    readonly property QtObject model: panel ? panel.model : null
    PanelInk { id: colors }

    spacing: 8

    Loader {
        objectName: "context"
        width: parent.width
        sourceComponent: body.panel.contextForm === "lens" ? lensContext
            : body.panel.contextForm === "pointer" ? pointerContext
            : body.panel.contextForm === "selection" ? selectionContext : emptyContext
    }
    ToolGrid {
        objectName: "primaryGrid"
        width: parent.width
        tiles: body.panel.primaryTiles
        onPicked: (tool, index) => body.panel.chooseTool(tool)
    }
    ToolGrid {
        objectName: "customGrid"
        width: parent.width
        visible: body.panel.customTiles.length > 0
        tiles: body.panel.customTiles
        onPicked: (tool, index) => body.panel.runCustomTool(index)
    }
    Item {
        width: parent.width
        height: 4.5
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 0.5
            color: colors.of(0.16)
        }
    }
    ToolGrid {
        objectName: "secondaryGrid"
        width: parent.width
        tiles: body.panel.secondaryTiles
        onPicked: (tool, index) => body.panel.chooseTool(tool)
    }

    Component {
        id: lensContext
        Column {
            spacing: 3
            Row {
                width: parent.width
                spacing: 6
                Icon { name: "viewfinder"; color: colors.accent; size: 14 }
                Text {
                    objectName: "quoted"
                    width: parent.width - 20
                    text: body.panel.quotedLensText
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: colors.of(1.0)
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Row {
                spacing: 10
                PlainButton {
                    objectName: "copyText"
                    systemImage: "doc.on.doc"
                    text: "Copy text"
                    onClicked: body.panel.copyWorkingText()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.panel.lensSource
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: colors.of(0.58)
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: body.model.offersGeminiReading && body.model.lensReading
                    spacing: 5
                    ThinkingDots { anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Reading the screen…"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: colors.of(0.58)
                    }
                }
                PlainButton {
                    objectName: "readWithGemini"
                    visible: body.model.offersGeminiReading && !body.model.lensReading
                    text: "Read the screen"
                    help: "Sends only the box you drew to Gemini, for a better reading of Persian"
                    onClicked: body.model.readWithGemini()
                }
            }
            Text {
                visible: body.model.lensProblem !== ""
                width: parent.width
                text: body.model.lensProblem
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.warning
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: pointerContext
        Column {
            spacing: 2
            Item {
                width: parent.width
                height: 20
                Icon {
                    id: pointerIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "cursorarrow.rays"
                    color: colors.accent
                    size: 14
                }
                Text {
                    objectName: "quoted"
                    anchors.left: pointerIcon.right
                    anchors.leftMargin: 6
                    anchors.right: dropButton.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.panel.quotedLine
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: colors.of(0.76)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PlainButton {
                    id: dropButton
                    objectName: "dropPointer"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    systemImage: "xmark.circle.fill"
                    tint: colors.of(0.58)
                    help: "Not this paragraph — write something new instead"
                    Accessible.name: "Not this paragraph"
                    onClicked: body.model.dropPointerParagraph()
                }
            }
            Text {
                text: body.model.listening ? "Listening — say what to change"
                    : "Paragraph under your pointer · hold the talk key and say what to change"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: body.model.listening ? colors.accent : colors.of(0.58)
            }
        }
    }
    Component {
        id: selectionContext
        Column {
            spacing: 2
            Text {
                objectName: "quoted"
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                text: body.panel.quotedLine
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.of(0.76)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                visible: body.model.listening
                leftPadding: 4
                text: "Listening — say what to change"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.accent
            }
        }
    }
    Component {
        id: emptyContext
        Column {
            spacing: 6
            Text {
                leftPadding: 4
                text: "No text selected. Select text first to use these tools on it."
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.of(0.82)
            }
            PlainButton {
                objectName: "readScreen"
                leftPadding: 4
                systemImage: "viewfinder"
                text: "Read text from the screen"
                weight: Font.DemiBold
                tint: colors.of(1.0)
                iconTint: colors.accent
                help: "Draw a box around text in a picture or an app that doesn't share it"
                onClicked: body.panel.startLens()
            }
        }
    }
}
