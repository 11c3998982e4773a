/*
 * Keeps the session's sources and destinations as two singly linked lists of label and endpoint.
 * Each new entry is pushed at the head, so a lookup meets the most recently added endpoint for a
 * label first. Entries own their copy of the label but only borrow the endpoint. Finishing a
 * session therefore frees the lists and leaves each endpoint to pelmar_source_finish or
 * pelmar_destination_finish.
 */
#include "pelmar/pelmar.h"

#include <string.h>

namespace {

int add_entry(PelmarEntry** list, PelmarEndpoint* endpoint, const char* label)
{
    // When allocation fails, nothing is linked in and the list is unchanged.
    auto* entry = static_cast<PelmarEntry*>(pelmar_calloc(1, sizeof(PelmarEntry)));
    if (!entry)
        return 0;
    entry->label = pelmar_strdup(label);
    if (!entry->label) {
        g_free(entry);
        return 0;
    }
    entry->endpoint = endpoint;
    // A duplicate label is accepted; the new entry shadows the older one.
    entry->next = *list;
    *list = entry;
    return 1;
}

PelmarEndpoint* find_entry(const PelmarEntry* list, const char* label)
{
    // A linear scan from the head, comparing labels byte for byte.
    for (; list; list = list->next) {
        if (strcmp(list->label, label) == 0)
            return list->endpoint;
    }
    return nullptr;
}

void free_entries(PelmarEntry* list)
{
    while (list) {
        PelmarEntry* next = list->next;
        g_free(list->label);
        g_free(list);
        list = next;
    }
}

}  // namespace

PelmarSession* pelmar_session_init(void)
{
    // Zero-filled, so both lists start empty and depth starts at 0.
    return static_cast<PelmarSession*>(pelmar_calloc(1, sizeof(PelmarSession)));
}

void pelmar_session_finish(PelmarSession* session)
{
    if (!session)
        return;
    free_entries(session->sources);
    free_entries(session->destinations);
    g_free(session);
}

int pelmar_session_add_source(PelmarSession* session, PelmarEndpoint* endpoint, const char* label)
{
    return add_entry(&session->sources, endpoint, label);
}

int pelmar_session_add_destination(PelmarSession* session, PelmarEndpoint* endpoint, const char* label)
{
    return add_entry(&session->destinations, endpoint, label);
}

PelmarEndpoint* pelmar_session_find_source(PelmarSession* session, const char* label)
{
    PelmarEndpoint* endpoint = find_entry(session->sources, label);
    if (!endpoint)
        pelmar_set_error("There is no source with label \"%s\".\n", label);
    return endpoint;
}

PelmarEndpoint* pelmar_session_find_destination(PelmarSession* session, const char* label)
{
    PelmarEndpoint* endpoint = find_entry(session->destinations, label);
    if (!endpoint)
        pelmar_set_error("There is no destination with label \"%s\".\n", label);
    return endpoint;
}

int pelmar_source_finish(PelmarEndpoint* endpoint)
{
    return endpoint && endpoint->finish ? endpoint->finish(endpoint) : 1;
}

int pelmar_destination_finish(PelmarEndpoint* endpoint)
{
    // Takes the same path as a source: the endpoint's own finish function decides whether anything
    // is written.
    return pelmar_source_finish(endpoint);
}
