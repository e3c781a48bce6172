# cmake -DMARKDOWN=FILE -DOUTPUT=FILE [-DCMARK=cmark-gfm] -P UsagePage.cmake:
# the usage page's Markdown as an HTML file for Javadoc's doc-files, which
# Javadoc gives its own navigation and lints as it lints doc comments. Its
# links into the reference (api/...) are made relative to the reference's
# root. Without CMARK (the demo needs no converter) the page is its Markdown
# as preformatted text.
cmake_minimum_required(VERSION 3.25)
file(READ "${MARKDOWN}" markdown)
if(NOT markdown MATCHES "^# ([^\n]+)")
  message(FATAL_ERROR "${MARKDOWN} does not start with a # title")
endif()
set(title "${CMAKE_MATCH_1}")

if(CMARK)
  execute_process(COMMAND "${CMARK}" --extension table "${MARKDOWN}"
    OUTPUT_VARIABLE body COMMAND_ERROR_IS_FATAL ANY)
else()
  set(body "${markdown}")
  string(REPLACE "&" "&amp;" body "${body}")
  string(REPLACE "<" "&lt;" body "${body}")
  string(REPLACE ">" "&gt;" body "${body}")
  set(body "<pre>${body}</pre>\n")
endif()

# Javadoc reads the page as it reads a doc comment, where @ starts a tag.
string(REPLACE "@" "&#64;" body "${body}")
string(REPLACE "href=\"api/" "href=\"{@docRoot}/" body "${body}")

# Javadoc's lint wants a caption on every table: the heading above it.
set(rest "${body}")
set(body "")
set(heading "${title}")
while(TRUE)
  string(FIND "${rest}" "<table>" at)
  if(at EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" 0 ${at} before)
  string(REGEX MATCHALL "<h[1-6]>[^<]*(<[^/][^>]*>[^<]*</[^>]*>[^<]*)*</h[1-6]>" headings "${before}")
  if(headings)
    list(POP_BACK headings last)
    string(REGEX REPLACE "<[^>]*>" "" heading "${last}")
  endif()
  math(EXPR after "${at} + 7")
  string(SUBSTRING "${rest}" ${after} -1 rest)
  string(APPEND body "${before}<table>\n<caption>${heading}</caption>")
endwhile()
string(APPEND body "${rest}")

file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<title>${title}</title>
</head>
<body>
${body}</body>
</html>
")
