// The questions of the application forms, read from the form screens themselves: each
// field's question is the text beside its bracket, or the line above the bracket where
// the form asks first and leaves the whole next line for the answer.
#pragma once
#include <string>

#include "app_record.h"

struct FormQuestion {
  int field = 0;      // 1-24
  int page = 0;       // 1 or 2
  std::string text;   // code page 437, as on the screen, without the colon after it
  bool above = false; // asked on a line of its own, the answer under it
};

struct FormQuestions {
  FormQuestion fields[24];  // field n at [n - 1], in the order the form asks them
};

// The questions of a kind's two pages, decoded once from its screens.
const FormQuestions& QuestionsOfKind(AppKind kind);

// A name for the field that no other field of the kind shares: the question, numbered
// by line where several fields answer one question (the two comment lines).
std::string FieldName(const FormQuestions& questions, int field);
