#pragma once

#include "dbaccess/folder/FolderMessages.h"

// The texts of the Paradox format (the folder's own are in FolderMessages.h).
// "%s" stands for the names the message gives, in order; a file is named by its path.
namespace dbaccess::paradox::msg {

inline constexpr const char* kNotParadox = "O arquivo '%s' não é uma tabela Paradox (versão %s)";
inline constexpr const char* kProtected = "A tabela '%s' é protegida por senha";
inline constexpr const char* kBlobFileMissing = "O arquivo de memos '%s' da tabela '%s' não foi encontrado";

// What is wrong with a damaged file, after folder::msg::kDamaged.
inline constexpr const char* kHeaderTruncated = "o cabeçalho está incompleto";
inline constexpr const char* kHeaderSize = "o tamanho do cabeçalho é inválido";
inline constexpr const char* kBlockSize = "o tamanho de bloco %s é inválido";
inline constexpr const char* kRecordSize = "o tamanho do registro não confere com os campos";
inline constexpr const char* kNoFields = "a tabela não tem campos";
inline constexpr const char* kFieldDescriptor = "a descrição do campo %s é inválida";
inline constexpr const char* kFieldNames = "os nomes dos campos passam do fim do cabeçalho";
inline constexpr const char* kFieldName = "o nome do campo %s não é texto da página de código %s";
inline constexpr const char* kBlockOutOfRange = "o bloco de dados %s está fora do arquivo";
inline constexpr const char* kBlockLoop = "a cadeia de blocos de dados volta ao bloco %s";
inline constexpr const char* kBlockRecords = "o bloco de dados %s tem um número de registros inválido";
inline constexpr const char* kBlobOutOfRange = "o memo do endereço %s está fora do arquivo";
inline constexpr const char* kBlobBlockType = "o bloco de memo do endereço %s não é do tipo esperado";
inline constexpr const char* kBlobLength = "o memo do endereço %s não tem o tamanho que o registro dá";
inline constexpr const char* kLeaderLength = "um memo guardado no registro é maior que o seu espaço";

using folder::msg::Damaged;

}  // namespace dbaccess::paradox::msg
