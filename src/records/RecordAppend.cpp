/*
 * Renders an append failure as user text with the errno's message.
 */
#include "records/RecordAppend.h"

#include <system_error>

#include "texts/UserTexts.h"

std::string AppendFailure::Text() const
{
    return RecordAppendFailedText(step, path, std::generic_category().message(error));
}
