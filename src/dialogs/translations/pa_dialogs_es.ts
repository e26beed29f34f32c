<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>HandlerGuard</name>
    <message>
        <source>Exceção desconhecida</source>
        <translation>Excepción desconocida</translation>
    </message>
</context>
<context>
    <name>RelatorioErros</name>
    <message>
        <source>Não leitura de pré-etiqueta na balança</source>
        <translation>Pre-etiqueta no leída en la balanza</translation>
    </message>
    <message>
        <source>Não leitura de peso na balança</source>
        <translation>Peso no leído en la balanza</translation>
    </message>
    <message>
        <source>Peso fora do range ou diferente com o primário</source>
        <translation>Peso fuera del rango o diferente del primario</translation>
    </message>
    <message>
        <source>Código não gerado no encaixotamento (Caixa não existe)</source>
        <translation>Código no generado en el encajonado (La caja no existe)</translation>
    </message>
    <message>
        <source>Código com etiqueta de caixa gerada (Caixa já utilizada)</source>
        <translation>Código con etiqueta de caja generada (Caja ya utilizada)</translation>
    </message>
    <message>
        <source>Código sem ordem de produção</source>
        <translation>Código sin orden de producción</translation>
    </message>
    <message>
        <source>Peso médio não coincide com pesagem</source>
        <translation>Peso medio no coincide con el pesaje</translation>
    </message>
    <message>
        <source>Peso abaixo do permitido</source>
        <translation>Peso inferior al permitido</translation>
    </message>
    <message>
        <source>Peso acima do permitido</source>
        <translation>Peso superior al permitido</translation>
    </message>
    <message>
        <source>ERROR_0010: Não leitura de quantidade de peças</source>
        <translation>ERROR_0010: Cantidad de piezas no leída</translation>
    </message>
    <message>
        <source>Quantidade de peças abaixo do permitido</source>
        <translation>Cantidad de piezas inferior a la permitida</translation>
    </message>
    <message>
        <source>Quantidade de peças acima do permitido</source>
        <translation>Cantidad de piezas superior a la permitida</translation>
    </message>
    <message>
        <source>Quantidade de OP acima do permitido</source>
        <translation>Cantidad de la OP superior a la permitida</translation>
    </message>
    <message>
        <source>Linha de produção não está ativa ou não pertence a linha automática</source>
        <translation>La línea de producción no está activa o no pertenece a la línea automática</translation>
    </message>
    <message>
        <source>Utilização de peso padrão fora do limite mínimo e máximo permitidos</source>
        <translation>Uso de peso estándar fuera de los límites mínimo y máximo permitidos</translation>
    </message>
    <message>
        <source>Item já concluído!</source>
        <translation>¡Ítem ya concluido!</translation>
    </message>
    <message>
        <source>Quantidade de peça informada ultrapassou a quantidade restante possível em relação a matéria prima que entrou na produção!</source>
        <translation>¡La cantidad de piezas informada superó la cantidad restante posible respecto a la materia prima que entró en la producción!</translation>
    </message>
    <message>
        <source>Coleta de amostra não realizada!</source>
        <translation>¡Recolección de muestra no realizada!</translation>
    </message>
    <message>
        <source>Layout de etiqueta com diferença no tamanho de caracteres permitidos.</source>
        <translation>Diseño de etiqueta con diferencia en el tamaño de caracteres permitido.</translation>
    </message>
    <message>
        <source>Caixa selecionada para Coleta de Amostra.</source>
        <translation>Caja seleccionada para Recolección de Muestra.</translation>
    </message>
    <message>
        <source>O.P já atingiu a quantidade de peso programada para este produto.</source>
        <translation>La O.P ya alcanzó la cantidad de peso programada para este producto.</translation>
    </message>
    <message>
        <source>Falta pesar o restante da O.P</source>
        <translation>Falta pesar el resto de la O.P</translation>
    </message>
    <message>
        <source>Erro na impressão da etiqueta testeira</source>
        <translation>Error en la impresión de la etiqueta frontal</translation>
    </message>
    <message>
        <source>Erro ao montar estrutura de leitura: Quantidade de tag&apos;s divergente</source>
        <translation>Error al montar la estructura de lectura: cantidad de tags divergente</translation>
    </message>
    <message>
        <source>Erro ao buscar nomes da tag&apos;s na tabela de parâmetros</source>
        <translation>Error al buscar los nombres de los tags en la tabla de parámetros</translation>
    </message>
    <message>
        <source>Tag referente ao servidor divergente ou não parametrizada</source>
        <translation>Tag del servidor divergente o no parametrizado</translation>
    </message>
    <message>
        <source>Tag referente ao identificador de leitura divergente ou não parametrizada</source>
        <translation>Tag del identificador de lectura divergente o no parametrizado</translation>
    </message>
    <message>
        <source>Tag referente aos dados da balança divergente ou não parametrizada</source>
        <translation>Tag de los datos de la balanza divergente o no parametrizado</translation>
    </message>
    <message>
        <source>Tag referente a confirmação de leitura divergente ou não parametrizada</source>
        <translation>Tag de confirmación de lectura divergente o no parametrizado</translation>
    </message>
    <message>
        <source>Erro geral</source>
        <translation>Error general</translation>
    </message>
    <message>
        <source>Tabela de Erros do PLC / ERP</source>
        <translation>Tabla de Errores del PLC / ERP</translation>
    </message>
    <message>
        <source>Código DataMatrix</source>
        <translation>Código DataMatrix</translation>
    </message>
    <message>
        <source>Descrição do Erro</source>
        <translation>Descripción del Error</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
</context>
<context>
    <name>RelatorioInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Relación de Inconsistencias de Contabilización</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão: %1</source>
        <translation>Emisión: %1</translation>
    </message>
    <message>
        <source>Pag.: %1</source>
        <translation>Pág.: %1</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Não foi possível iniciar a impressão em &quot;%1&quot;.</source>
        <translation>No fue posible iniciar la impresión en &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Ornix ERP - Produção Automatizada</source>
        <translation>Ornix ERP - Producción Automatizada</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un Título&gt;</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_MensagemPadrao</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_Preview</name>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a página ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de Página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página Entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño Normal</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
</context>
<context>
    <name>pa::dialogs::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
</context>
</TS>
