import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The styles page: how dictated text is written in each kind of application, and how far it is
// cleaned up. Reads its stores again each time it comes into view.
Rectangle {
    id: page

    // A StylesModel.
    property QtObject model
    readonly property var content: model ? model.content : ({})

    color: Tokens.canvas
    Component.onCompleted: if (model) model.load()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Item {
            width: scroll.availableWidth
            implicitHeight: column.implicitHeight + 80

            Column {
                id: column
                objectName: "stylesColumn"
                width: Math.min(720, parent.width - 80)
                x: (parent.width - width) / 2
                y: 40
                spacing: 24

                PageHeader {
                    title: qsTr("Style")
                    subtitle: qsTr("How your words come out in each app.")
                }
                FeatureIntro {
                    objectName: "styleIntro"
                    width: parent.width
                    kind: "style"
                    snapshotMode: page.model ? page.model.snapshotMode : false
                }
                Column {
                    width: parent.width
                    spacing: 16

                    StylesTabBar {
                        width: parent.width
                        tabs: page.model ? page.model.tabs : []
                        current: page.model ? page.model.tab : ""
                        onSelected: tab => page.model.tab = tab
                    }
                    Item {
                        id: tabContent
                        width: parent.width
                        height: contentLoader.item ? contentLoader.item.implicitHeight : 0

                        Loader {
                            id: contentLoader
                            width: parent.width
                            sourceComponent: page.content.kind === "cleanup" ? cleanupTab
                                : page.content.kind === "aiCode" ? aiCodeTab : categoryTab
                        }
                        // A new tab fades in.
                        Connections {
                            target: page.model
                            function onTabChanged() { fade.restart() }
                        }
                        SequentialAnimation {
                            id: fade
                            PropertyAction { target: tabContent; property: "opacity"; value: 0 }
                            PageMotion { target: tabContent; property: "opacity"; to: 1 }
                        }
                    }
                }
            }
        }
    }

    AddAppDialog {
        id: addDialog
        objectName: "addAppDialog"
        parent: Overlay.overlay
        onAccepted: id => page.model.addApp(id)
    }

    component Strip: AppIconStrip {
        entries: page.content.strip || []
        categories: page.model ? page.model.moveCategories : []
        onMoveRequested: (id, category) => page.model.moveApp(id, category)
        onAddRequested: { addDialog.apps = page.model.addableApps; addDialog.open() }
    }

    Component {
        id: categoryTab
        Column {
            width: parent ? parent.width : 0
            spacing: 12

            RowCard {
                objectName: "appliesRow"
                title: page.content.appliesTitle || ""
                titleSize: 16
                subtitle: page.content.appliesSubtitle || ""
                Strip {}
            }
            StylesOffNotice {
                objectName: "stylesOffNotice"
                width: parent.width
                shown: page.content.showNotice === true
                onTurnOn: page.model.turnOnStyles()
            }
            Row {
                id: cards
                width: parent.width
                spacing: 12
                readonly property real cardWidth: (width - 2 * spacing) / 3
                readonly property real tallest: {
                    let h = 0
                    for (let i = 0; i < cardRepeater.count; ++i)
                        h = Math.max(h, cardRepeater.itemAt(i) ? cardRepeater.itemAt(i).implicitHeight : 0)
                    return h
                }
                Repeater {
                    id: cardRepeater
                    model: page.content.styleCards || []
                    ChoiceCard {
                        objectName: "styleCard-" + modelData.style
                        width: cards.cardWidth
                        height: cards.tallest
                        title: modelData.title
                        caption: modelData.caption
                        sample: modelData.sample
                        selected: modelData.selected
                        accessibleName: modelData.accessibleName
                        onChosen: page.model.chooseStyle(modelData.style)
                    }
                }
            }
            RowCard {
                objectName: "conversationRow"
                visible: opacity > 0
                opacity: page.content.showConversation ? 1 : 0
                height: visible ? implicitHeight : 0
                title: qsTr("Match each conversation")
                subtitle: qsTr("Write the way you do with each person: lowercase where you write lowercase.")
                StyleSwitch {
                    text: qsTr("Match each conversation")
                    snapshot: page.model.snapshotMode
                    checked: page.model.conversation
                    onToggled: page.model.setConversation(checked)
                }
            }
        }
    }

    Component {
        id: aiCodeTab
        Column {
            width: parent ? parent.width : 0
            spacing: 12

            RowCard {
                objectName: "appliesRow"
                title: page.content.appliesTitle || ""
                titleSize: 16
                subtitle: page.content.appliesSubtitle || ""
                Strip {}
            }
            RowCard {
                objectName: "organizeRow"
                title: qsTr("Organize spoken lists")
                subtitle: qsTr("Say “first… second…” and get a tidy list.")
                StyleSwitch {
                    text: qsTr("Organize spoken lists")
                    snapshot: page.model.snapshotMode
                    checked: page.model.organize
                    onToggled: page.model.setOrganize(checked)
                }
            }
        }
    }

    Component {
        id: cleanupTab
        Column {
            width: parent ? parent.width : 0
            spacing: 12

            Row {
                width: parent.width
                spacing: 8
                Rectangle {
                    width: 28
                    height: 28
                    radius: 14
                    color: Tokens.primaryContainer
                    Accessible.ignored: true
                    Icon {
                        anchors.centerIn: parent
                        name: "mic.fill"
                        size: 12
                        color: Tokens.onPrimaryContainer
                    }
                }
                Item {
                    width: Math.min(spoken.implicitWidth + 24, parent.width - 36)
                    height: spoken.implicitHeight + 16
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.content.spokenAccessibleName || ""
                    SampleBubble { anchors.fill: parent }
                    Text {
                        id: spoken
                        objectName: "spokenLine"
                        x: 12
                        y: 8
                        width: parent.width - 24
                        text: page.content.spokenLine || ""
                        textFormat: Text.PlainText
                        font.family: Typography.sized(14, Font.Normal).family
                        font.pixelSize: 14
                        font.italic: true
                        color: Tokens.ink
                        wrapMode: Text.Wrap
                    }
                }
            }
            Row {
                id: modes
                width: parent.width
                spacing: 12
                readonly property real cardWidth: (width - 2 * spacing) / 3
                readonly property real tallest: {
                    let h = 0
                    for (let i = 0; i < modeRepeater.count; ++i)
                        h = Math.max(h, modeRepeater.itemAt(i) ? modeRepeater.itemAt(i).implicitHeight : 0)
                    return h
                }
                Repeater {
                    id: modeRepeater
                    model: page.content.modeCards || []
                    ChoiceCard {
                        objectName: "modeCard-" + modelData.mode
                        width: modes.cardWidth
                        height: modes.tallest
                        wrapCaption: true
                        title: modelData.title
                        caption: modelData.caption
                        sample: modelData.sample
                        selected: modelData.selected
                        accessibleName: modelData.accessibleName
                        onChosen: page.model.chooseMode(modelData.mode)
                    }
                }
            }
            Text {
                text: qsTr("Applies in every app.")
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
}
