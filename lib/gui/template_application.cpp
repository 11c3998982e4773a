/*
 * Decides which targets each template application mode needs, and carries out a pick. fit_mode
 * checks up front that the mode is known and its target is set. apply_pick assumes that check
 * passed and copies basic data, applies the whole template, or clones the picked report type,
 * segment, block or row into place. With a template as target, report types and segments go into
 * the template or its report type; otherwise they go into the object file or its text sheet.
 */
#include "gui/template_application.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "gui/template_choosers.h"
#include "model/object_file.h"
#include "model/template.h"
#include "model/text_sheet.h"

int kv_template_gui_targets_fit_mode(const KvTemplateGuiTargets* targets, int mode)
{
    // A template's own basic data and report types are always there.
    const bool to_template = targets->templ != nullptr;
    switch (mode) {
    case KV_TEMPLATE_MODE_WHOLE_TEMPLATE:
        // Mode 0 needs an object file and is refused for a template target, even when object_file
        // is set as well.
        return !to_template && targets->object_file != nullptr;
    case KV_TEMPLATE_MODE_BASIC_DATA:
    case KV_TEMPLATE_MODE_REPORT_TYPE:
        return to_template || targets->object_file != nullptr;
    case KV_TEMPLATE_MODE_SEGMENTS:
    case KV_TEMPLATE_MODE_SEGMENT:
        // For example, mode 7 with templ set but report_type NULL gives 0, since the segment would
        // have to go into that report type.
        return to_template ? targets->report_type != nullptr : targets->text_sheet != nullptr;
    case KV_TEMPLATE_MODE_BASIC_DATA_BLOCK:
    case KV_TEMPLATE_MODE_BLOCK:
        // Block and row modes read only segment or block, whatever the kind of target.
        return targets->segment != nullptr;
    case KV_TEMPLATE_MODE_BASIC_DATA_ROW:
    case KV_TEMPLATE_MODE_ROW:
        return targets->block != nullptr;
    default:
        return 0;
    }
}

int kv_template_gui_apply_pick(const KvTemplateGuiTargets* targets, int mode, const KvTemplate* source,
                               const void* picked, const KvWorkspace* workspace)
{
    KvTemplate* target_template = targets->templ;
    switch (mode) {
    case KV_TEMPLATE_MODE_WHOLE_TEMPLATE:
        // The only mode whose result comes from the callee; its 0 is passed on.
        return kv_util_apply_template_to_object_file(targets->object_file, source, workspace);
    case KV_TEMPLATE_MODE_BASIC_DATA:
        // Overwrites the target's basic-data segment contents with the source's. Without a
        // template, fit_mode has already required object_file for mode 1.
        kv_text_sheet_segment_copy_contents(target_template ? target_template->basic_data_segment
                                                            : targets->object_file->basic_data_segment,
                                            source->basic_data_segment);
        return 1;
    case KV_TEMPLATE_MODE_SEGMENTS: {
        const auto* report_type = static_cast<const KvTemplateReportType*>(picked);
        // On an object file a utility adds the segments from the report type; on a template each
        // segment is cloned in list order into the target report type.
        if (!target_template) {
            kv_util_add_segments_from_template(targets->text_sheet, report_type);
            return 1;
        }
        KV_DLIST_FOR(segment, report_type->segments_head)
            kv_template_report_type_add_segment(targets->report_type, kv_text_sheet_segment_clone(segment));
        return 1;
    }
    case KV_TEMPLATE_MODE_BASIC_DATA_BLOCK:
    case KV_TEMPLATE_MODE_BLOCK:
        kv_text_sheet_segment_add_block(targets->segment,
                                        kv_text_sheet_block_clone(static_cast<const KvTextSheetBlock*>(picked)));
        return 1;
    case KV_TEMPLATE_MODE_BASIC_DATA_ROW:
    case KV_TEMPLATE_MODE_ROW:
        kv_text_sheet_block_add_row(targets->block,
                                    kv_text_sheet_row_clone(static_cast<const KvTextSheetRow*>(picked)));
        return 1;
    case KV_TEMPLATE_MODE_SEGMENT: {
        KvTextSheetSegment* clone = kv_text_sheet_segment_clone(static_cast<const KvTextSheetSegment*>(picked));
        if (target_template)
            kv_template_report_type_add_segment(targets->report_type, clone);
        else
            kv_text_sheet_add_segment(targets->text_sheet, clone);
        return 1;
    }
    case KV_TEMPLATE_MODE_REPORT_TYPE: {
        const auto* report_type = static_cast<const KvTemplateReportType*>(picked);
        if (target_template)
            kv_template_add_report_type(target_template, kv_template_report_type_clone(report_type));
        else
            kv_util_add_report_type_from_template(targets->object_file, report_type);
        return 1;
    }
    default:
        // fit_mode returns 0 for the same unknown modes, so callers that check it first never get
        // here.
        kv_error_set_unknown();
        return 0;
    }
}
