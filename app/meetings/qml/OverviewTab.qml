import QtQuick
import Lumavert.Ui

// The written notes of a meeting: the update banner, Overview, Key points, Decisions, Still
// open, Next steps (with the copy of the user's own tasks) and Discussion, each when it has
// something to show.
Column {
    id: tab

    // MeetingDetailModel.
    property var detail
    // The notes arrive on screen (an import finished here): the sections rise in in turn.
    property bool staggered: false

    objectName: "overviewTab"
    spacing: 16

    CardBackground {
        objectName: "updateBanner"
        visible: !!(tab.detail && tab.detail.banner !== "")
        width: parent.width
        height: visible ? 62 : 0
        padding: 16
        Item {
            width: parent.width
            height: parent.height
            Icon {
                id: bannerIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "pencil.and.list.clipboard"
                size: 16
                color: Tokens.primary
            }
            Text {
                anchors.left: bannerIcon.right
                anchors.leftMargin: 12
                anchors.right: bannerAction.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: tab.detail ? tab.detail.banner : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
            }
            Item {
                id: bannerAction
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: busy.visible ? busy.width : update.width
                height: update.height
                ThinkingDots {
                    id: busy
                    anchors.centerIn: parent
                    visible: !!(tab.detail && tab.detail.bannerBusy)
                }
                QuietButton {
                    id: update
                    objectName: "updateNotes"
                    visible: !!(tab.detail && !tab.detail.bannerBusy)
                    text: "Update notes"
                    onClicked: tab.detail.updateNotes()
                }
            }
        }
    }
    CaptionsSavingNote {
        width: parent.width
        lines: tab.detail ? tab.detail.captionsSaving : []
    }
    NotesSection {
        id: overviewSection
        objectName: "overviewSection"
        opacity: overviewRise.look
        transform: overviewRise.shift
        visible: !!(tab.detail && tab.detail.summary !== "")
        title: "Overview"
        text: tab.detail ? tab.detail.summary : ""
    }
    NotesSection {
        id: keyPointsSection
        objectName: "keyPointsSection"
        opacity: keyPointsRise.look
        transform: keyPointsRise.shift
        visible: !!(tab.detail && tab.detail.keyPoints.length > 0)
        title: "Key points"
        entries: tab.detail ? tab.detail.keyPoints : []
    }
    NotesSection {
        id: decisionsSection
        objectName: "decisionsSection"
        opacity: decisionsRise.look
        transform: decisionsRise.shift
        visible: !!(tab.detail && tab.detail.decisions.length > 0)
        title: "Decisions"
        mark: "✓"
        entries: tab.detail ? tab.detail.decisions : []
    }
    NotesSection {
        id: openQuestionsSection
        objectName: "openQuestionsSection"
        opacity: openQuestionsRise.look
        transform: openQuestionsRise.shift
        visible: !!(tab.detail && tab.detail.openQuestions.length > 0)
        title: "Still open"
        mark: "?"
        entries: tab.detail ? tab.detail.openQuestions : []
    }
    Column {
        id: nextStepsSection
        objectName: "nextStepsSection"
        opacity: nextStepsRise.look
        transform: nextStepsRise.shift
        visible: !!(tab.detail && tab.detail.nextSteps.length > 0)
        width: parent.width
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(stepsLabel.implicitHeight, copyTasks.implicitHeight)
            SectionLabel {
                id: stepsLabel
                width: parent.width - copyTasks.width
                text: "Next steps"
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                id: copyTasks
                objectName: "copyTasks"
                visible: !!(tab.detail && tab.detail.myTaskCount > 0)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Accessible.role: Accessible.Button
                Accessible.name: copyTitle.text
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: copyTitle.text === "Copied" ? "checkmark" : "doc.on.doc"
                    size: 12
                    color: Tokens.primary
                }
                Text {
                    id: copyTitle
                    text: tab.detail ? tab.detail.copyTasksTitle : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.primary
                }
            }
            MouseArea {
                anchors.fill: copyTasks
                enabled: copyTasks.visible
                onClicked: tab.detail.copyMyTasks()
            }
        }
        CardBackground {
            width: parent.width
            height: steps.implicitHeight + 32
            padding: 16
            Column {
                id: steps
                width: parent.width
                spacing: 8
                Repeater {
                    model: tab.detail ? tab.detail.nextSteps : []
                    Row {
                        required property var modelData
                        width: steps.width
                        spacing: 8
                        LayoutMirroring.enabled: modelData.rightToLeft || steps.LayoutMirroring.enabled
                        LayoutMirroring.childrenInherit: true
                        Icon {
                            y: 4
                            name: "circle"
                            size: 9
                            color: Tokens.primary
                        }
                        Rectangle {
                            visible: parent.modelData.owner !== ""
                            width: visible ? ownerText.implicitWidth + 16 : 0
                            height: ownerText.implicitHeight + 4
                            radius: height / 2
                            color: Tokens.primaryContainer
                            Text {
                                id: ownerText
                                objectName: "ownerChip"
                                anchors.centerIn: parent
                                text: parent.parent.modelData.owner
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.DemiBold)
                                color: Tokens.onPrimaryContainer
                            }
                        }
                        Text {
                            width: steps.width - 17 - (parent.modelData.owner !== "" ? ownerText.implicitWidth + 24 : 0)
                            text: parent.modelData.task
                            textFormat: Text.PlainText
                            // Mirrored with its row: the row's leading edge.
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                        }
                    }
                }
            }
        }
    }
    Column {
        id: discussionSection
        objectName: "discussionSection"
        opacity: discussionRise.look
        transform: discussionRise.shift
        visible: !!(tab.detail && (tab.detail.topics.length > 0 || tab.detail.writingTopics))
        width: parent.width
        spacing: 8
        SectionLabel {
            text: "Discussion"
        }
        CardBackground {
            width: parent.width
            height: topicColumn.implicitHeight + 32
            padding: 16
            Column {
                id: topicColumn
                width: parent.width
                spacing: 16
                Row {
                    visible: !!(tab.detail && tab.detail.topics.length === 0)
                    spacing: 12
                    ThinkingDots {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "Writing the discussion, topic by topic…"
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                Repeater {
                    model: tab.detail ? tab.detail.topics : []
                    Column {
                        required property var modelData
                        width: topicColumn.width
                        spacing: 8
                        Row {
                            anchors.left: parent.left
                            spacing: 8
                            Text {
                                text: parent.parent.modelData.title
                                textFormat: Text.PlainText
                                font: Typography.sized(14, Font.DemiBold)
                                color: Tokens.ink
                            }
                            Text {
                                visible: text !== ""
                                text: parent.parent.modelData.time
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink3
                            }
                        }
                        Repeater {
                            model: parent.modelData.points
                            Row {
                                required property string modelData
                                anchors.left: parent.left
                                spacing: 8
                                Text {
                                    text: "•"
                                    textFormat: Text.PlainText
                                    font: Typography.sized(14, Font.DemiBold)
                                    color: Tokens.primary
                                }
                                Text {
                                    width: topicColumn.width - 20
                                    text: parent.modelData
                                    textFormat: Text.PlainText
                                    // A mirrored layout turns Left into right.
                                    horizontalAlignment: /^[^A-Za-z]*[\u0590-\u08FF]/.test(text) && !LayoutMirroring.enabled
                                        ? Text.AlignRight : Text.AlignLeft
                                    wrapMode: Text.Wrap
                                    font: Typography.sized(14, Font.Normal)
                                    color: Tokens.ink
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    SectionRise {
        id: overviewRise
        target: overviewSection
        order: 1
        staggered: tab.staggered
    }
    SectionRise {
        id: keyPointsRise
        target: keyPointsSection
        order: 2
        staggered: tab.staggered
    }
    SectionRise {
        id: decisionsRise
        target: decisionsSection
        order: 3
        staggered: tab.staggered
    }
    SectionRise {
        id: openQuestionsRise
        target: openQuestionsSection
        order: 4
        staggered: tab.staggered
    }
    SectionRise {
        id: nextStepsRise
        target: nextStepsSection
        order: 5
        staggered: tab.staggered
    }
    SectionRise {
        id: discussionRise
        target: discussionSection
        order: 6
        staggered: tab.staggered
    }
}
