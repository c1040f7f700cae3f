#pragma once

#include "dbaccess/folder/FolderMessages.h"

// The texts of the dBASE and FoxPro format (the folder's own are in
// FolderMessages.h). "%s" stands for the names the message gives, in order; a
// file is named by its path.
namespace dbaccess::dbase::msg {

inline constexpr const char* kNotDbase = "O arquivo '%s' não é uma tabela dBASE, FoxPro ou Visual FoxPro (versão %s)";
inline constexpr const char* kEncrypted = "O arquivo '%s' está criptografado";
inline constexpr const char* kMemoMissing = "O arquivo de memos '%s' da tabela '%s' não foi encontrado";

// What is wrong with a damaged file, after folder::msg::kDamaged.
inline constexpr const char* kHeaderTruncated = "o cabeçalho está incompleto";
inline constexpr const char* kHeaderSize = "o tamanho do cabeçalho é inválido";
inline constexpr const char* kRecordSize = "o tamanho do registro não confere com os campos";
inline constexpr const char* kNoFields = "a tabela não tem campos";
inline constexpr const char* kFieldDescriptor = "a descrição do campo %s é inválida";
inline constexpr const char* kRecordsTruncated = "o arquivo termina antes do registro %s";
inline constexpr const char* kRecordMark = "o registro %s tem uma marca de exclusão inválida";
inline constexpr const char* kMemoOutOfRange = "o bloco de memo %s está fora do arquivo";
inline constexpr const char* kMemoNoSignature = "o bloco de memo %s não começa como um memo do dBASE IV";
inline constexpr const char* kMemoNoFoxProSignature = "o bloco de memo %s não começa como um memo do FoxPro";
inline constexpr const char* kMemoBlockSize = "o tamanho de bloco do arquivo de memos é zero";
inline constexpr const char* kMemoTooLong = "o memo do bloco %s passa do fim do arquivo";
inline constexpr const char* kMemoUnterminated = "o memo do bloco %s não tem marca de fim";
inline constexpr const char* kNoMemoFile = "a tabela tem campos memo, mas nenhum arquivo de memos";
inline constexpr const char* kFieldName = "o nome do campo %s não é texto da página de código %s";

using folder::msg::Damaged;

}  // namespace dbaccess::dbase::msg
