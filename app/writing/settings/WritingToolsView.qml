import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.Styles
import Lumavert.Settings
import Lumavert.App

// The writing-tools page: how the panel opens, every built-in tool as a card, the user's own
// tools, and the sheets that edit a tool or let the user practise.
Rectangle {
    id: page

    // A WritingToolsPageModel; the page makes its own when none is given.
    property QtObject model: ownModel
    // The recorder of global shortcuts (KeyboardShortcuts); none draws an empty recorder.
    property QtObject shortcuts: model ? model.shortcuts : null
    property bool snapshotMode: false

    color: Tokens.canvas

    WritingToolsPageModel { id: ownModel }
    FocusInView { flickable: scroll.contentItem }

    Controls.ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AlwaysOn

        Item {
            width: scroll.availableWidth
            implicitHeight: column.implicitHeight + 80

            Column {
                id: column
                objectName: "writingToolsColumn"
                width: Math.min(720, parent.width - 80)
                x: (parent.width - width) / 2
                y: 40
                spacing: 24

                PageHeader {
                    objectName: "header"
                    title: qsTr("Writing tools")
                    subtitle: qsTr("Select any text, then pick a tool.")
                    keys: [page.model.openKey]
                }
                FeatureIntro {
                    objectName: "writingToolsIntro"
                    width: parent.width
                    kind: "writingTools"
                    ownTry: true
                    snapshotMode: page.snapshotMode
                    onTryRequested: page.model.startTrying()
                }

                Column {
                    objectName: "howToOpen"
                    width: parent.width
                    spacing: 8

                    SectionLabel { text: qsTr("How to open") }
                    CardBackground {
                        width: parent.width
                        padding: 0
                        implicitHeight: openRows.implicitHeight

                        Column {
                            id: openRows
                            width: parent.width

                            OpenRow {
                                title: qsTr("Double tap")
                                line: qsTr("Two quick presses of the key on its own — typing with it never counts.")
                                control: TriggerPicker {
                                    objectName: "triggerPicker"
                                    options: page.model.triggerOptions
                                    value: page.model.trigger
                                    onChosen: function(raw) { page.model.chooseTrigger(raw) }
                                }
                            }
                            Rectangle { width: parent.width; height: 0.5; color: Tokens.hairline }
                            OpenRow {
                                title: qsTr("Keyboard shortcut")
                                line: qsTr("Works too. If it opens another app, like a launcher or ChatGPT, record a different one.")
                                control: ShortcutRecorder {
                                    shortcuts: page.shortcuts
                                    name: "writingTools"
                                }
                            }
                            Rectangle { width: parent.width; height: 0.5; color: Tokens.hairline }
                            Item {
                                width: parent.width
                                height: spoken.implicitHeight + 24

                                Icon {
                                    id: micIcon
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "mic"
                                    size: 14
                                    color: Tokens.primary
                                }
                                Text {
                                    id: spoken
                                    objectName: "spokenHint"
                                    anchors.left: micIcon.right
                                    anchors.leftMargin: 8
                                    anchors.right: parent.right
                                    anchors.rightMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    // Rich text only for the bold key name; the name is ours.
                                    textFormat: Text.StyledText
                                    text: page.model.spokenHint
                                    font: Typography.sized(12, Font.Normal)
                                    color: Tokens.ink2
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "toolsSection"
                    width: parent.width
                    spacing: 8

                    SectionLabel { text: qsTr("Tools") }
                    Grid {
                        width: parent.width
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12

                        Repeater {
                            model: page.model.toolCards
                            ToolCard {
                                required property var modelData
                                objectName: "toolCard-" + modelData.id
                                width: (parent.width - 12) / 2
                                symbol: modelData.symbol
                                title: modelData.title
                                detail: modelData.detail
                                number: modelData.number
                                before: modelData.before
                                after: modelData.after
                            }
                        }
                    }
                }

                Column {
                    objectName: "myTools"
                    width: parent.width
                    spacing: 8

                    Item {
                        width: parent.width
                        height: Math.max(myLabel.implicitHeight, newTool.visible ? newTool.implicitHeight : 0)

                        SectionLabel {
                            id: myLabel
                            width: implicitWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("My tools")
                        }
                        QuietButton {
                            id: newTool
                            objectName: "newTool"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.model.showsNewTool
                            controlSize: "small"
                            text: qsTr("New tool")
                            contentItem: SymbolLabel {
                                symbol: "plus"
                                text: newTool.text
                                color: newTool.labelColor
                            }
                            onClicked: page.model.newTool()
                        }
                    }
                    CardBackground {
                        objectName: "emptyCard"
                        visible: page.model.customCards.length === 0
                        width: parent.width
                        padding: 16

                        Column {
                            width: parent.width
                            spacing: 12

                            Text {
                                text: qsTr("Make your own tool")
                                textFormat: Text.PlainText
                                font: Typography.sized(14, Font.DemiBold)
                                color: Tokens.ink
                            }
                            Text {
                                width: parent.width
                                text: qsTr("For things you write often. Start from one:")
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink2
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                width: parent.width
                                spacing: 6

                                Repeater {
                                    model: page.model.starters
                                    QuietButton {
                                        id: starter
                                        required property var modelData
                                        objectName: "starter-" + modelData.index
                                        controlSize: "small"
                                        text: modelData.name
                                        contentItem: SymbolLabel {
                                            symbol: starter.modelData.symbol
                                            text: starter.text
                                            color: starter.labelColor
                                        }
                                        onClicked: page.model.startFromTemplate(modelData.index)
                                    }
                                }
                                FilledButton {
                                    objectName: "startFromScratch"
                                    systemImage: "plus"
                                    text: qsTr("Start from scratch")
                                    font: Typography.sized(12, Font.Medium)
                                    onClicked: page.model.newTool()
                                }
                            }
                        }
                    }
                    Grid {
                        visible: page.model.customCards.length > 0
                        width: parent.width
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12

                        Repeater {
                            model: page.model.customCards
                            ToolCard {
                                required property var modelData
                                objectName: "customCard-" + modelData.id
                                width: (parent.width - 12) / 2
                                symbol: modelData.symbol
                                title: modelData.title
                                detail: modelData.detail
                                number: modelData.number
                                before: modelData.before
                                after: modelData.after
                                editable: true
                                ShellToolTip {
                                    shown: parent.hovering || parent.activeFocus
                                    text: qsTr("Edit %1").arg(parent.title)
                                }
                                Accessible.role: Accessible.Button
                                Accessible.name: qsTr("Edit %1").arg(modelData.title)
                                Accessible.onPressAction: page.model.editTool(modelData.id)
                                activeFocusOnTab: true
                                Keys.onSpacePressed: page.model.editTool(modelData.id)
                                Keys.onReturnPressed: page.model.editTool(modelData.id)
                                Keys.onEnterPressed: page.model.editTool(modelData.id)

                                TapHandler { onTapped: page.model.editTool(modelData.id) }
                                FocusMark {}
                            }
                        }
                    }
                }

                SkillsSection {
                    objectName: "skillsSection"
                    width: parent.width
                    model: page.model.skills
                    snapshotMode: page.snapshotMode
                }
            }
        }
    }

    Loader {
        objectName: "editorSheet"
        anchors.fill: parent
        active: page.model.editor !== null
        sourceComponent: SheetScrim {
            CustomToolEditor { model: page.model.editor }
        }
    }
    Loader {
        objectName: "skillSheet"
        anchors.fill: parent
        active: page.model.skills !== null && page.model.skills.isShowing
        sourceComponent: SheetScrim {
            SkillSheet {
                skill: page.model.skills.showing
                onDone: page.model.skills.dismiss()
            }
        }
    }
    Loader {
        objectName: "trySheet"
        anchors.fill: parent
        active: page.model.trying
        sourceComponent: SheetScrim {
            TryWritingToolsSheet {
                openKey: page.model.openKey
                snapshotMode: page.snapshotMode
                onDone: page.model.stopTrying()
            }
        }
    }

    component SymbolLabel: Row {
        property string symbol
        property string text
        property color color
        spacing: 4

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: parent.symbol
            size: 12
            color: parent.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Medium)
            color: parent.color
        }
    }

    component OpenRow: Item {
        id: row
        property string title
        property string line
        property Component control

        width: parent.width
        height: Math.max(texts.implicitHeight, holder.height) + 24

        Column {
            id: texts
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 32 - holder.width - 12
            spacing: 2

            Text {
                text: row.title
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                width: parent.width
                text: row.line
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
                wrapMode: Text.Wrap
            }
        }
        Loader {
            id: holder
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.control
        }
    }
}
