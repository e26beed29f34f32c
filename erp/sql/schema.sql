-- The ERP tables and sequences that the production station reads and writes, for both backends.
-- Column types are written as the ERP declares them (NUMBER, VARCHAR2, DATE, BLOB, CLOB, always
-- in upper case, and nowhere else in upper case): SQLite keeps them as declared (DATE columns
-- hold days since 1899-12-30), PostgreSQL gets numeric, varchar, timestamp(0), bytea and text.

------------------------------------------------------------------------------------------------
-- ornix: configuration and per-session scratch tables (the session tables are per backend)
------------------------------------------------------------------------------------------------
CREATE TABLE ornix.config_ornix (
    id_config NUMBER(1) DEFAULT 1 NOT NULL,
    codigo_empresa_padrao NUMBER(6) DEFAULT 1,
    utiliza_rendimento NUMBER(1) DEFAULT 0,
    utiliza_controle_producao NUMBER(1) DEFAULT 0,
    versao_banco VARCHAR2(20),
    PRIMARY KEY (id_config),
    CHECK (id_config = 1)
);

CREATE TABLE ornix.usuario_empresa (
    usuario VARCHAR2(30) NOT NULL,
    codigo_empresa NUMBER(6) NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE TABLE ornix.mensagem_erro (
    id_mensagem_erro NUMBER(6) NOT NULL,
    padrao VARCHAR2(200) NOT NULL,
    mensagem VARCHAR2(1000) NOT NULL,
    PRIMARY KEY (id_mensagem_erro)
);

------------------------------------------------------------------------------------------------
-- ornix_fis: companies and accounting
------------------------------------------------------------------------------------------------
CREATE TABLE ornix_fis.empresa (
    codigo_empresa NUMBER(6) NOT NULL,
    razao_social VARCHAR2(100) NOT NULL,
    nome_fantasia VARCHAR2(60),
    cnpj VARCHAR2(18),
    sif NUMBER(6),
    logotipo BLOB,
    PRIMARY KEY (codigo_empresa)
);

CREATE TABLE ornix_fis.inconsistencia_contabil_pendente (
    codigo_empresa NUMBER(6),
    data DATE,
    chave VARCHAR2(60),
    especie VARCHAR2(40),
    documento VARCHAR2(60),
    descricao_erro VARCHAR2(4000)
);

CREATE TABLE ornix_fis.inconsistencia_contabilizacao (
    codigo_empresa NUMBER(6),
    data DATE,
    chave VARCHAR2(60),
    especie VARCHAR2(40),
    documento VARCHAR2(60),
    descricao_erro VARCHAR2(4000)
);

------------------------------------------------------------------------------------------------
-- ornix_mat: materials and stock movements
------------------------------------------------------------------------------------------------
CREATE TABLE ornix_mat.material (
    codigo_material NUMBER(10) NOT NULL,
    descricao VARCHAR2(100),
    codigo_almoxarifado NUMBER(6),
    id_layout_exp NUMBER(10),
    PRIMARY KEY (codigo_material)
);

CREATE TABLE ornix_mat.tipo_movimentacao (
    codigo_tipo_movimentacao NUMBER(6) NOT NULL,
    descricao VARCHAR2(60),
    codigo_especie VARCHAR2(10),
    PRIMARY KEY (codigo_tipo_movimentacao)
);

------------------------------------------------------------------------------------------------
-- ornix_ven: products, packaging, label layouts, sales orders
------------------------------------------------------------------------------------------------
CREATE TABLE ornix_ven.linha (
    id_linha NUMBER(6) NOT NULL,
    descricao VARCHAR2(60),
    origem VARCHAR2(2),
    PRIMARY KEY (id_linha)
);

CREATE TABLE ornix_ven.embalagem (
    id_embalagem NUMBER(10) NOT NULL,
    descricao VARCHAR2(60),
    peso NUMBER(12,4),
    utiliza_embalagem_plastica NUMBER(1) DEFAULT 0,
    peso_embalagem_plastica NUMBER(12,4),
    PRIMARY KEY (id_embalagem)
);

-- embalagem_individual: kg of wrapping per piece; embalagem_coletiva: kg of outer wrapping per
-- box; quantidade_embalagem: pieces a box nominally holds.
CREATE TABLE ornix_ven.produto (
    sequencial_produto NUMBER(10) NOT NULL,
    codigo_produto NUMBER(9) NOT NULL,
    descricao VARCHAR2(100),
    codigo_barra VARCHAR2(20),
    id_linha NUMBER(6),
    codigo_material NUMBER(10),
    id_grupo NUMBER(10),
    id_embalagem NUMBER(10),
    permite_peso_padrao NUMBER(1) DEFAULT 0,
    tipo_peso_padrao VARCHAR2(1),
    quantidade_embalagem NUMBER(10),
    embalagem_individual NUMBER(12,4),
    embalagem_coletiva NUMBER(12,4),
    especie_volume VARCHAR2(20),
    tipo_classificacao VARCHAR2(5),
    peso_liquido NUMBER(12,3),
    peso_bruto NUMBER(12,3),
    tara_producao NUMBER(12,3) DEFAULT 0,
    utiliza_gancheira NUMBER(1) DEFAULT 0,
    tara_gancheira NUMBER(12,3),
    tara_carretilha NUMBER(12,3),
    valida_producao_peso_padrao NUMBER(1) DEFAULT 0,
    variacao_peso_padrao_minimo NUMBER(12,3),
    variacao_peso_padrao_maximo NUMBER(12,3),
    dias_validade NUMBER(6),
    calcula_validade_sobre VARCHAR2(1),
    exige_etiqueta_interna NUMBER(1) DEFAULT 0,
    ativo NUMBER(1) DEFAULT 1,
    codigo_almoxarifado NUMBER(6),
    unidade_medida VARCHAR2(6),
    PRIMARY KEY (sequencial_produto),
    UNIQUE (codigo_produto)
);

CREATE TABLE ornix_ven.layout_exp (
    id_layout_exp NUMBER(10) NOT NULL,
    descricao VARCHAR2(100),
    id_idioma NUMBER(6),
    ativo NUMBER(1) DEFAULT 1,
    layout CLOB,
    data_utilizacao DATE,
    prefixo VARCHAR2(20),
    extensao VARCHAR2(10),
    tipo VARCHAR2(2),
    sql CLOB,
    layout_etiqueta CLOB,
    layout_etiqueta_300dpi CLOB,
    layout_etiqueta_600dpi CLOB,
    novo_layout NUMBER(1) DEFAULT 0,
    PRIMARY KEY (id_layout_exp)
);

-- An export layout's output lines (one per record, by ordem; fixo 1: fields padded to tamanho)
-- and the fields of each line: tipo 'V' a column of the layout's sql, 'U' the same holding
-- UTF-16 text in hexadecimal, anything else the constant conteudo.
CREATE TABLE ornix_ven.layout_exp_registro (
    id_layout_exp_registro NUMBER(10) NOT NULL,
    id_layout_exp NUMBER(10) NOT NULL,
    ordem NUMBER(6),
    fixo NUMBER(1) DEFAULT 0,
    descricao VARCHAR2(100),
    PRIMARY KEY (id_layout_exp_registro)
);

CREATE TABLE ornix_ven.layout_exp_campo (
    id_layout_exp_campo NUMBER(10) NOT NULL,
    id_layout_exp_registro NUMBER(10) NOT NULL,
    ordem NUMBER(6),
    nome VARCHAR2(60),
    tipo VARCHAR2(1),
    conteudo VARCHAR2(4000),
    formato VARCHAR2(60),
    tamanho NUMBER(6),
    elimina_espaco_vazio NUMBER(1) DEFAULT 0,
    PRIMARY KEY (id_layout_exp_campo)
);

CREATE TABLE ornix_ven.ordem_venda (
    id_ordem_venda NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6),
    id_destino_abate NUMBER(10),
    data_emissao DATE,
    PRIMARY KEY (id_ordem_venda)
);

------------------------------------------------------------------------------------------------
-- ornix_pec: slaughter, deboning and carcass records
------------------------------------------------------------------------------------------------
CREATE TABLE ornix_pec.parametros (
    codigo_empresa NUMBER(6) NOT NULL,
    habilitado_ue NUMBER(1) DEFAULT 0,
    PRIMARY KEY (codigo_empresa)
);

-- tipo_destino 'D' domestic; modelo_rastreabilidade 'N', 'S' or 'B'. Lot separation: boxes are
-- grouped into separation lots of qtde_maxima_kg_lote kg (of the order's quantity when
-- controle_lote_por_op), a new lot after a pause of tempo_parada_lote days, and sample boxes are
-- taken from each lot (the first, the last, qtde_caixa_coleta_lote spread over it);
-- formatacao_lote is the mask of the lot's label text (erp/README.md).
CREATE TABLE ornix_pec.destino_abate (
    id_destino_abate NUMBER(10) NOT NULL,
    descricao VARCHAR2(60),
    mercado_interno NUMBER(1) DEFAULT 0,
    tipo_destino VARCHAR2(1),
    utiliza_controle_peca NUMBER(1) DEFAULT 0,
    data_producao_data_abate NUMBER(1) DEFAULT 0,
    modelo_rastreabilidade VARCHAR2(1),
    pallet_distinto NUMBER(1) DEFAULT 0,
    exige_etiqueta_interna NUMBER(1) DEFAULT 0,
    utiliza_separacao_lote NUMBER(1) DEFAULT 0,
    qtde_maxima_kg_lote NUMBER(12,3),
    tempo_parada_lote NUMBER(10,4),
    controle_lote_por_op NUMBER(1) DEFAULT 0,
    programado_op NUMBER(1) DEFAULT 0,
    utiliza_coleta_lote NUMBER(1) DEFAULT 0,
    coleta_primeira_caixa_lote NUMBER(1) DEFAULT 0,
    coleta_ultima_caixa_lote NUMBER(1) DEFAULT 0,
    coleta_aleatoria_caixa_lote NUMBER(1) DEFAULT 0,
    qtde_caixa_coleta_lote NUMBER(6) DEFAULT 0,
    formatacao_lote VARCHAR2(40),
    sigla VARCHAR2(10),
    id_familia NUMBER(10),
    PRIMARY KEY (id_destino_abate)
);

CREATE TABLE ornix_pec.ordem_compra_gado (
    id_ordem_compra_gado NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6),
    id_destino_abate NUMBER(10),
    data_compra DATE,
    PRIMARY KEY (id_ordem_compra_gado)
);

CREATE TABLE ornix_pec.lote_abate (
    id_lote_abate NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6),
    id_ordem_compra_gado NUMBER(10),
    data_abate DATE,
    PRIMARY KEY (id_lote_abate)
);

CREATE TABLE ornix_pec.registro_abate (
    id_registro_abate NUMBER(10) NOT NULL,
    id_lote_abate NUMBER(10),
    sequencia NUMBER(6),
    data_abate DATE,
    sexo VARCHAR2(1),
    codigo_empresa NUMBER(6),
    cracha VARCHAR2(20),
    imprimiu NUMBER(1) DEFAULT 0,
    segunda_via NUMBER(1) DEFAULT 0,
    usuario_segunda_via VARCHAR2(30),
    PRIMARY KEY (id_registro_abate)
);

-- resultado_classificacao 'EX' or 'NR'.
CREATE TABLE ornix_pec.carcaca_pesagem (
    id_carcaca_pesagem NUMBER(10) NOT NULL,
    id_registro_abate NUMBER(10),
    id_linha_producao NUMBER(6),
    id_item_tabela_pcp NUMBER(10),
    codigo_empresa NUMBER(6),
    data_pesagem DATE,
    peso NUMBER(12,3),
    resultado_classificacao VARCHAR2(2),
    PRIMARY KEY (id_carcaca_pesagem)
);

CREATE TABLE ornix_pec.pesagem_desossa (
    id_pesagem_desossa NUMBER(10) NOT NULL,
    id_ordem_producao NUMBER(10),
    sequencial_produto NUMBER(10),
    quantidade NUMBER(10),
    peso NUMBER(12,3),
    data_pesagem DATE,
    PRIMARY KEY (id_pesagem_desossa)
);

------------------------------------------------------------------------------------------------
-- ornix_pcp: production planning and control
------------------------------------------------------------------------------------------------
-- fornecedor_esteira_automat: 'Aplipack', 'Torfresma', 'Asuan', anything else a serial station.
-- tipo_processo: 'D' deboning, 'E', 'M', 'I', 'T', 'RE'; timeout_pesagem in milliseconds.
CREATE TABLE ornix_pcp.linha_producao (
    id_linha_producao NUMBER(6) NOT NULL,
    codigo_empresa NUMBER(6) NOT NULL,
    descricao VARCHAR2(60) NOT NULL,
    ativa NUMBER(1) DEFAULT 1,
    codigo_almoxarifado_producao NUMBER(6),
    fornecedor_esteira_automat VARCHAR2(20),
    utiliza_esteira_automatizada NUMBER(1) DEFAULT 0,
    id_layout_pre_etq_produto NUMBER(10),
    id_layout_pre_etq_quantidade NUMBER(10),
    tipo_processo VARCHAR2(2),
    codigo_fabrica VARCHAR2(10),
    desativar_controle_pc_produz NUMBER(1) DEFAULT 0,
    permite_selecionar_op NUMBER(1) DEFAULT 0,
    lote_abate_etiqueta_op_destino NUMBER(1) DEFAULT 0,
    informar_qtde_pecas NUMBER(1) DEFAULT 0,
    possui_etapas_producao NUMBER(1) DEFAULT 0,
    localiza_op_said_prod_codbarra NUMBER(1) DEFAULT 0,
    identifica_produto_produzir NUMBER(1) DEFAULT 0,
    permite_alt_dt_impres_sd_prd NUMBER(1) DEFAULT 0,
    id_layout_etq_entrada_desossa NUMBER(10),
    id_layout_pre_etq_erro NUMBER(10),
    imprime_etiqueta_erro NUMBER(1) DEFAULT 0,
    timeout_pesagem NUMBER(8) DEFAULT 7000,
    host_automatizacao VARCHAR2(100),
    port_automatizacao NUMBER(6),
    PRIMARY KEY (id_linha_producao)
);

CREATE TABLE ornix_pcp.usuario_linha_producao (
    id_linha_producao NUMBER(6) NOT NULL,
    usuario VARCHAR2(30) NOT NULL,
    PRIMARY KEY (id_linha_producao, usuario)
);

-- Shifts of a line, hours as 'HH24:MI'; a shift may cross midnight (hora_fim <= hora_inicio).
CREATE TABLE ornix_pcp.turno_linha_producao (
    id_turno NUMBER(6) NOT NULL,
    id_linha_producao NUMBER(6) NOT NULL,
    descricao VARCHAR2(40),
    hora_inicio VARCHAR2(5) NOT NULL,
    hora_fim VARCHAR2(5) NOT NULL,
    PRIMARY KEY (id_turno)
);

CREATE TABLE ornix_pcp.processo (
    id_processo NUMBER(6) NOT NULL,
    descricao VARCHAR2(60),
    PRIMARY KEY (id_processo)
);

-- pesagem_entrada / pesagem_saida: 'A' automatic, 'M' manual.
CREATE TABLE ornix_pcp.linha_producao_processo (
    id_linha_producao_processo NUMBER(10) NOT NULL,
    id_linha_producao NUMBER(6) NOT NULL,
    id_processo NUMBER(6) NOT NULL,
    sequencia NUMBER(6),
    pesagem_entrada VARCHAR2(1),
    pesagem_saida VARCHAR2(1),
    agrupar NUMBER(6),
    imprimir_etiqueta NUMBER(1) DEFAULT 1,
    codigo_almoxarifado NUMBER(6),
    PRIMARY KEY (id_linha_producao_processo)
);

-- Production parameters of a company; hora_inicio_dia: the start of the production day (time of
-- day only); producao, reprocessamento, reclassificacao: movement types; id_tabela_pcp: the
-- company's default order.
CREATE TABLE ornix_pcp.parametros (
    codigo_empresa NUMBER(6) NOT NULL,
    producao NUMBER(6),
    reprocessamento NUMBER(6),
    reclassificacao NUMBER(6),
    miudos NUMBER(6),
    desossa NUMBER(6),
    hora_inicio_dia DATE,
    atualiza_tara_embalagem NUMBER(1) DEFAULT 0,
    informar_layout_reprocesso NUMBER(1) DEFAULT 0,
    impressao_automatica_producao NUMBER(1) DEFAULT 1,
    impressao_automatica_miudos NUMBER(1) DEFAULT 1,
    impressao_automatica_tendal NUMBER(1) DEFAULT 1,
    sql_carne_com_osso VARCHAR2(4000),
    utiliza_estocagem_producao NUMBER(1) DEFAULT 0,
    utiliza_estocagem_miudos NUMBER(1) DEFAULT 0,
    tipo_mov_industrializado NUMBER(6),
    tara_carretilha NUMBER(12,3) DEFAULT 0,
    tara_gancheira NUMBER(12,3) DEFAULT 0,
    desmontar_pallet_ler_etq_exp NUMBER(1) DEFAULT 0,
    imprime_lote_abate_testeira NUMBER(1) DEFAULT 0,
    utiliza_controle_paradas NUMBER(1) DEFAULT 0,
    id_motivo_estorno NUMBER(6),
    utiliza_controle_producao NUMBER(1) DEFAULT 0,
    id_tabela_pcp NUMBER(10),
    PRIMARY KEY (codigo_empresa)
);

-- formato_numero_caixa: number picture of the box number; imprime_empresa 1 appends the factory.
CREATE TABLE ornix_pcp.parametro_numero_etiqueta (
    codigo_empresa NUMBER(6) NOT NULL,
    formato_numero_caixa VARCHAR2(30),
    imprime_empresa NUMBER(1) DEFAULT 0,
    PRIMARY KEY (codigo_empresa)
);

CREATE TABLE ornix_pcp.parametro_lote (
    id_parametro_lote NUMBER(10) NOT NULL,
    descricao VARCHAR2(60),
    numero_lote VARCHAR2(30),
    operacao_lote VARCHAR2(2),
    PRIMARY KEY (id_parametro_lote)
);

-- situacao: 'A' open, 'C' concluded; origem overrides the product line's origin.
CREATE TABLE ornix_pcp.tabela_pcp (
    id_tabela_pcp NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6) NOT NULL,
    descricao VARCHAR2(100),
    id_linha_producao NUMBER(6),
    id_turno NUMBER(6),
    situacao VARCHAR2(1) DEFAULT 'A',
    data_programacao DATE,
    prioridade NUMBER(6) DEFAULT 0,
    operacao VARCHAR2(2),
    origem VARCHAR2(2),
    id_ordem_venda NUMBER(10),
    lote_abate_etiqueta NUMBER(1) DEFAULT 0,
    data_criacao DATE,
    data_fechamento DATE,
    usuario_fechamento VARCHAR2(30),
    data_encerramento DATE,
    PRIMARY KEY (id_tabela_pcp)
);

-- situacao: 'A' open, 'P' paused, 'C' concluded; tolerancia in percent; tipo_unidade_medida 'U'
-- units (boxes) or 'K' kg; unidade_produzida_pallet 'C' boxes.
CREATE TABLE ornix_pcp.item_tabela_pcp (
    id_item_tabela_pcp NUMBER(10) NOT NULL,
    id_tabela_pcp NUMBER(10) NOT NULL,
    sequencial_produto NUMBER(10) NOT NULL,
    situacao VARCHAR2(1) DEFAULT 'A',
    id_processo NUMBER(6),
    prioridade_producao NUMBER(6) DEFAULT 0,
    quantidade_produzir NUMBER(14,3),
    quantidade_produzida NUMBER(14,3) DEFAULT 0,
    tolerancia NUMBER(6,2),
    tipo_unidade_medida VARCHAR2(2),
    data_producao DATE,
    data_etiqueta DATE,
    data_abate DATE,
    dias_validade NUMBER(6),
    dias_congelamento NUMBER(6),
    imprime_validade NUMBER(1),
    limite_minimo_peso NUMBER(12,3),
    limite_maximo_peso NUMBER(12,3),
    qtd_minima_pecas NUMBER(6),
    qtd_maxima_pecas NUMBER(6),
    percentual_variacao_embalagem NUMBER(6,2),
    id_parametro_lote NUMBER(10),
    tara_ordem_producao NUMBER(12,3),
    tara_embalagem NUMBER(12,3),
    id_idioma NUMBER(6),
    sexo VARCHAR2(1),
    id_ordem_venda NUMBER(10),
    fator_rastreabilidade_desossa NUMBER(10,4),
    imprime_etiqueta_pallet NUMBER(1) DEFAULT 0,
    id_layout_etiqueta_pallet NUMBER(10),
    quantidade_produzida_pallet NUMBER(10),
    unidade_produzida_pallet VARCHAR2(1),
    enderecar_automaticamente NUMBER(1),
    id_endereco_almoxarifado NUMBER(10),
    id_layout_exp NUMBER(10),
    id_layout_exp_reprocesso NUMBER(10),
    PRIMARY KEY (id_item_tabela_pcp)
);

-- Work periods of an order: situacao 'A' open (started, no shift running), 'S' in production,
-- 'P' stopped, 'F' finished; the last period gives the order's state.
CREATE TABLE ornix_pcp.historico_horas_tabela_pcp (
    id_historico_horas NUMBER(10) NOT NULL,
    id_tabela_pcp NUMBER(10) NOT NULL,
    data_inicio DATE NOT NULL,
    data_fim DATE,
    situacao VARCHAR2(1) NOT NULL,
    usuario VARCHAR2(30),
    PRIMARY KEY (id_historico_horas)
);

-- Deboning production orders (raw material entering an order).
CREATE TABLE ornix_pcp.ordem_producao (
    id_ordem_producao NUMBER(10) NOT NULL,
    id_tabela_pcp NUMBER(10),
    id_linha_producao NUMBER(6),
    data_producao DATE,
    PRIMARY KEY (id_ordem_producao)
);

CREATE TABLE ornix_pcp.grupo_materia_prima (
    id_grupo NUMBER(10) NOT NULL,
    sequencial_produto NUMBER(10) NOT NULL,
    PRIMARY KEY (id_grupo, sequencial_produto)
);

CREATE TABLE ornix_pcp.familia_composicao_produto (
    sequencial_produto NUMBER(10) NOT NULL,
    id_grupo NUMBER(10) NOT NULL,
    PRIMARY KEY (sequencial_produto, id_grupo)
);

-- amostra 'S' when the box was chosen as a sample (amostra_automatica 1: by the station). A box
-- weighed into a separation lot gets its weight, tare, pieces, lot and position in it
-- (sequencia_etiqueta, from 1); ultima_etiqueta_lote 1 marks the last box of a lot.
CREATE TABLE ornix_pcp.pre_etiqueta (
    id_pre_etiqueta NUMBER(10) NOT NULL,
    id_linha_producao NUMBER(6),
    sequencial_produto NUMBER(10),
    id_tabela_pcp NUMBER(10),
    id_item_tabela_pcp NUMBER(10),
    quantidade NUMBER(6),
    peso_liquido NUMBER(12,3),
    tara NUMBER(12,3),
    pecas NUMBER(6),
    amostra VARCHAR2(1) DEFAULT 'N',
    amostra_automatica NUMBER(1),
    data_separacao_amostra DATE,
    user_separacao_amostra VARCHAR2(30),
    data_coleta_amostra DATE,
    id_lote_separacao NUMBER(10),
    sequencia_etiqueta NUMBER(6),
    ultima_etiqueta_lote NUMBER(1),
    data_criacao DATE,
    usuario_criacao VARCHAR2(30),
    PRIMARY KEY (id_pre_etiqueta)
);

-- Separation lots: boxes of one product and production date grouped up to a weight limit (kg);
-- sequencia_lote numbers the lots of a date over all products; situacao 'A' open, 'F' closed.
CREATE TABLE ornix_pcp.lote_separacao (
    id_lote_separacao NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6),
    data_lote DATE NOT NULL,
    sequencial_produto NUMBER(10) NOT NULL,
    sequencia_lote NUMBER(6) NOT NULL,
    peso_limite_lote NUMBER(14,3),
    peso_produzido NUMBER(14,3),
    total_amostras NUMBER(6),
    situacao VARCHAR2(1) DEFAULT 'A',
    PRIMARY KEY (id_lote_separacao)
);

CREATE TABLE ornix_pcp.lote_entrada (
    id_lote_entrada NUMBER(12) NOT NULL,
    numero_caixa VARCHAR2(30),
    data_producao DATE,
    sequencial_produto NUMBER(10),
    peso NUMBER(12,3),
    tipo_movimento NUMBER(6),
    especie_movimento VARCHAR2(10),
    data_validade DATE,
    quantidade NUMBER(10),
    tipo_embalagem VARCHAR2(2),
    tara_total NUMBER(12,3),
    estorno NUMBER(1) DEFAULT 0,
    segunda_via NUMBER(1) DEFAULT 0,
    reprocessamento NUMBER(1) DEFAULT 0,
    reimpressao NUMBER(1) DEFAULT 0,
    producao NUMBER(1) DEFAULT 0,
    liberado NUMBER(1) DEFAULT 0,
    codigo_almoxarifado NUMBER(6),
    tara_embalagem NUMBER(12,3),
    tara_caixa NUMBER(12,3),
    data_etiqueta DATE,
    usuario_criacao VARCHAR2(30),
    id_idioma NUMBER(6),
    data_impressa DATE,
    sexo VARCHAR2(1),
    origem VARCHAR2(2),
    nome_terminal VARCHAR2(60),
    id_tabela_pcp NUMBER(10),
    id_item_tabela_pcp NUMBER(10),
    id_parametro_lote NUMBER(10),
    id_linha_producao NUMBER(6),
    codigo_sif NUMBER(6),
    utiliza_processo_producao NUMBER(1) DEFAULT 0,
    peso_recipiente NUMBER(12,3) DEFAULT 0,
    qtde_vara NUMBER(6) DEFAULT 0,
    tara_total_vara NUMBER(12,3) DEFAULT 0,
    id_ordem_venda NUMBER(10),
    data_abate DATE,
    peso_padrao_real NUMBER(12,3),
    id_processo NUMBER(6),
    agruparprocesso VARCHAR2(20),
    id_recipiente_industrial NUMBER(10),
    id_local_producao NUMBER(10),
    id_pallet NUMBER(10),
    id_lote_anterior NUMBER(12),
    data_congelamento DATE,
    cancelado NUMBER(1) DEFAULT 0,
    id_recepcao_origem NUMBER(10),
    id_rastreio_origem NUMBER(10),
    id_item_recepcao_produto NUMBER(10),
    id_item_lote_devolucao NUMBER(10),
    PRIMARY KEY (id_lote_entrada)
);

-- The station's log; rows it writes are automatic (origem_automatica 1).
CREATE TABLE ornix_pcp.producao_automatica (
    id_producao_automatica NUMBER(12) NOT NULL,
    id_linha_producao NUMBER(6),
    id_pre_etiqueta NUMBER(10),
    id_lote_entrada NUMBER(12),
    id_tabela_pcp NUMBER(10),
    data_producao DATE,
    data_criacao DATE,
    usuario_criacao VARCHAR2(30),
    string_plc VARCHAR2(200),
    mensagem_erro VARCHAR2(4000),
    origem_automatica NUMBER(1) DEFAULT 1,
    PRIMARY KEY (id_producao_automatica)
);

-- Second copies of box labels, with the reason and the workstation that printed them.
CREATE TABLE ornix_pcp.segunda_via (
    id_lote_entrada NUMBER(12),
    id_motivo_segunda_via NUMBER(10),
    estacao VARCHAR2(60),
    data_criacao DATE
);

-- Scale models; rotina 'G' selects the generic frame parser.
CREATE TABLE ornix_pcp.balanca (
    id_balanca NUMBER(6) NOT NULL,
    descricao_balanca VARCHAR2(60),
    nome_modelo_balanca VARCHAR2(60),
    rotina VARCHAR2(2),
    forma_envio_peso NUMBER(1),
    posicao_inicio_seq_pesagem NUMBER(6),
    tamanho_seq_pesagem NUMBER(6),
    PRIMARY KEY (id_balanca)
);

-- A workstation's peripherals (estacao: its terminal name). The scale columns are the fallback of
-- the item's columns of the same name.
CREATE TABLE ornix_pcp.parametro_balanca (
    id_parametro_balanca NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6) NOT NULL,
    estacao VARCHAR2(60) NOT NULL,
    balanca VARCHAR2(60),
    armazena_buffer NUMBER(1),
    porta VARCHAR2(60),
    sleep NUMBER(8),
    caracter_estab VARCHAR2(5),
    caracter_zerada VARCHAR2(5),
    mascara_string_peso VARCHAR2(40),
    utiliza_estabilizacao_balanca NUMBER(1),
    utiliza_estabilizacao_balancao NUMBER(1),
    tamanho_string NUMBER(6),
    numero_decimais NUMBER(2),
    casas_decimais_arredonda_peso NUMBER(2),
    inicio_string NUMBER(4),
    fim_string NUMBER(4),
    posicoes_peso NUMBER(6),
    posicoes_estab NUMBER(6),
    quantidade_verificacao_peso NUMBER(6),
    variacao_verificacao_peso NUMBER(10,3),
    bits_segundos NUMBER(8),
    bits_dados NUMBER(2),
    bits_parada NUMBER(3,1),
    paridade VARCHAR2(10),
    controle_fluxo VARCHAR2(10),
    intervalo_peso NUMBER(8),
    porta_leitor VARCHAR2(60),
    tipo_leitor VARCHAR2(20),
    string_inicio_leitor VARCHAR2(10),
    string_fim_leitor VARCHAR2(10),
    bits_segundos_leitor NUMBER(8),
    bits_dados_leitor NUMBER(2),
    bits_parada_leitor NUMBER(3,1),
    paridade_leitor VARCHAR2(10),
    controle_fluxo_leitor VARCHAR2(10),
    enviar_feedback_leitor_serial NUMBER(1),
    ativa_leitor_2 NUMBER(1),
    porta_leitor_2 VARCHAR2(60),
    tipo_leitor_2 VARCHAR2(20),
    string_inicio_leitor_2 VARCHAR2(10),
    string_fim_leitor_2 VARCHAR2(10),
    tamanho_string_leitor_2 NUMBER(6),
    bits_segundos_leitor_2 NUMBER(8),
    bits_dados_leitor_2 NUMBER(2),
    bits_parada_leitor_2 NUMBER(3,1),
    paridade_leitor_2 VARCHAR2(10),
    controle_fluxo_leitor_2 VARCHAR2(10),
    env_feedback_leitor_serial_2 NUMBER(1),
    utiliza_leitor_ph NUMBER(1),
    porta_leitor_ph VARCHAR2(60),
    tipo_leitor_ph VARCHAR2(20),
    bits_segundos_leitor_ph NUMBER(8),
    bits_dados_leitor_ph NUMBER(2),
    bits_parada_leitor_ph NUMBER(3,1),
    paridade_leitor_ph VARCHAR2(10),
    controle_fluxo_leitor_ph VARCHAR2(10),
    string_inicio_leitor_ph VARCHAR2(10),
    string_fim_leitor_ph VARCHAR2(10),
    tamanho_string_leitor_ph NUMBER(6),
    tamanho_medicao_ph NUMBER(6),
    posicao_inicio_medicao_ph NUMBER(6),
    numero_decimais_medicao_ph NUMBER(2),
    usa_spool_impressao_etiqueta NUMBER(1),
    terminal_sem_porta_serial NUMBER(1),
    utiliza_rfid NUMBER(1),
    equip_clas_utiliza NUMBER(1),
    equip_clas_confirmacao_auto NUMBER(1),
    equip_clas_carc_ini_str VARCHAR2(10),
    equip_clas_carc_fim_str VARCHAR2(10),
    equip_clas_porta VARCHAR2(60),
    equip_clas_bits_segundos NUMBER(8),
    equip_clas_bits_dados NUMBER(2),
    equip_clas_bits_parada NUMBER(3,1),
    equip_clas_paridade VARCHAR2(10),
    equip_clas_controle_fluxo VARCHAR2(10),
    equip_clas_inicio_toucinho NUMBER(4),
    equip_clas_tamanho_toucinho NUMBER(4),
    equip_clas_inicio_lombo NUMBER(4),
    equip_clas_tamanho_lombo NUMBER(4),
    equip_clas_inicio_pcm NUMBER(4),
    equip_clas_tamanho_pcm NUMBER(4),
    trocar_prod_balanca_zerada NUMBER(1),
    porta_impressora_1 VARCHAR2(100),
    porta_impressora_2 VARCHAR2(100),
    terminal_dif NUMBER(1),
    resolucao_impressora_zebra VARCHAR2(1),
    -- An Asuan line's OPC items: the server (an OPC UA endpoint), the identifier item, the base
    -- name of the 32 data items and the acknowledge item.
    plc_comunicacao VARCHAR2(10),
    plc_tag_server VARCHAR2(100),
    plc_tag_identificador VARCHAR2(100),
    plc_tag_read_item1 VARCHAR2(100),
    plc_tag_write_item1 VARCHAR2(100),
    PRIMARY KEY (id_parametro_balanca),
    UNIQUE (codigo_empresa, estacao)
);

-- One scale of a workstation: comunicacao 'S' serial, 'I' TCP (ip, ip_porta); padrao 1 (or null)
-- marks the default scale.
CREATE TABLE ornix_pcp.parametro_balanca_item (
    id_parametro_balanca_item NUMBER(10) NOT NULL,
    id_parametro_balanca NUMBER(10) NOT NULL,
    id_balanca NUMBER(6),
    padrao NUMBER(1),
    comunicacao VARCHAR2(1),
    porta VARCHAR2(60),
    ip VARCHAR2(60),
    ip_porta NUMBER(6),
    detectar_porta_serial NUMBER(1) DEFAULT 0,
    comando_leitura_balanca NUMBER(4),
    protocolo_captura_peso NUMBER(2),
    forma_envio_peso NUMBER(1),
    posicao_inicio_seq_pesagem NUMBER(6),
    tamanho_seq_pesagem NUMBER(6),
    tamanho_buffer NUMBER(6),
    armazena_buffer NUMBER(1),
    sleep NUMBER(8),
    caracter_estab VARCHAR2(5),
    caracter_zerada VARCHAR2(5),
    mascara_string_peso VARCHAR2(40),
    utiliza_estabilizacao_balanca NUMBER(1),
    tamanho_string NUMBER(6),
    numero_decimais NUMBER(2),
    casas_decimais_arredonda_peso NUMBER(2),
    inicio_string NUMBER(4),
    fim_string NUMBER(4),
    posicoes_peso NUMBER(6),
    posicoes_estab NUMBER(6),
    quantidade_verificacao_peso NUMBER(6),
    variacao_verificacao_peso NUMBER(10,3),
    bits_segundos NUMBER(8),
    bits_dados NUMBER(2),
    bits_parada NUMBER(3,1),
    paridade VARCHAR2(10),
    controle_fluxo VARCHAR2(10),
    intervalo_peso NUMBER(8),
    PRIMARY KEY (id_parametro_balanca_item)
);

------------------------------------------------------------------------------------------------
-- Indexes the station's per-box lookups need, so a box costs the same on a full day as on an
-- empty one (written as Oracle writes them; each backend's loader adapts the qualification)
------------------------------------------------------------------------------------------------
-- "already recorded" check of a pre-label
CREATE INDEX ornix_pcp.producao_automatica_pre_etq ON ornix_pcp.producao_automatica (id_pre_etiqueta);
-- quantity produced of an item; entry lots of an order's product and group
CREATE INDEX ornix_pcp.lote_entrada_item ON ornix_pcp.lote_entrada (id_item_tabela_pcp, producao, peso, id_lote_entrada);
CREATE INDEX ornix_pcp.lote_entrada_op_produto ON ornix_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);
-- separation lots: a lot's pre-labels, an order's weighed pre-labels, the lots of a date
CREATE INDEX ornix_pcp.pre_etiqueta_lote ON ornix_pcp.pre_etiqueta (id_lote_separacao);
CREATE INDEX ornix_pcp.pre_etiqueta_op_produto ON ornix_pcp.pre_etiqueta (id_tabela_pcp, sequencial_produto);
CREATE INDEX ornix_pcp.lote_separacao_data ON ornix_pcp.lote_separacao (data_lote, sequencial_produto);

------------------------------------------------------------------------------------------------
-- Sequences
------------------------------------------------------------------------------------------------
CREATE SEQUENCE ornix_pcp.sq_lote_entrada START WITH 1;
CREATE SEQUENCE ornix_pcp.sq_producao_automatica START WITH 1;
CREATE SEQUENCE ornix_pcp.sq_numero_caixa START WITH 1;
CREATE SEQUENCE ornix_pcp.sq_pre_etiqueta START WITH 100000;
CREATE SEQUENCE ornix_pcp.sq_tabela_pcp START WITH 10000;
CREATE SEQUENCE ornix_pcp.sq_item_tabela_pcp START WITH 10000;
CREATE SEQUENCE ornix_pcp.sq_historico_horas START WITH 10000;
CREATE SEQUENCE ornix_pcp.sq_lote_separacao START WITH 1;

------------------------------------------------------------------------------------------------
-- What a label run writes beside a box and reads to check it: shelves, slaughter lots, the lot
-- current account, internal labels, raw-material traceability, product families
------------------------------------------------------------------------------------------------
CREATE TABLE ornix_mat.almoxarifado (
    codigo_almoxarifado NUMBER(6) NOT NULL,
    codigo_empresa NUMBER(6),
    descricao VARCHAR2(60),
    PRIMARY KEY (codigo_almoxarifado)
);

-- dias_futuros_estoque: how many days ahead of today a production date may lie.
CREATE TABLE ornix_mat.parametro_materiais (
    codigo_empresa NUMBER(6) NOT NULL,
    dias_futuros_estoque NUMBER(6),
    PRIMARY KEY (codigo_empresa)
);

-- A product's description per label language.
CREATE TABLE ornix_ven.produto_pcp (
    sequencial_produto NUMBER(10) NOT NULL,
    id_idioma NUMBER(6) NOT NULL,
    descricao VARCHAR2(100),
    PRIMARY KEY (sequencial_produto, id_idioma)
);

CREATE TABLE ornix_ven.recepcao_produto (
    id_recepcao_produto NUMBER(10) NOT NULL,
    codigo_empresa NUMBER(6),
    data_recebimento DATE,
    PRIMARY KEY (id_recepcao_produto)
);

-- A received raw material whose production is traced (ignorar_recepcao 1: not any more); the
-- entry lots with its key in id_rastreio_origem are what was received (id_item_recepcao_produto
-- set) and what was produced from it.
CREATE TABLE ornix_pcp.recepcao_item_rastreado (
    id_recepcao_item_rastreado NUMBER(10) NOT NULL,
    id_recepcao_produto NUMBER(10) NOT NULL,
    sequencial_produto NUMBER(10),
    ignorar_recepcao NUMBER(1) DEFAULT 0,
    PRIMARY KEY (id_recepcao_item_rastreado)
);

-- Product groups, their families and the materials a family is made from (yield control).
CREATE TABLE ornix_pcp.familia (
    id_familia NUMBER(10) NOT NULL,
    descricao VARCHAR2(60),
    PRIMARY KEY (id_familia)
);

CREATE TABLE ornix_pcp.grupo (
    id_grupo NUMBER(10) NOT NULL,
    descricao VARCHAR2(60),
    id_familia NUMBER(10),
    PRIMARY KEY (id_grupo)
);

CREATE TABLE ornix_pcp.familia_materia_prima (
    id_familia NUMBER(10) NOT NULL,
    codigo_material NUMBER(10) NOT NULL,
    PRIMARY KEY (id_familia, codigo_material)
);

-- Cold-store shelves: a product's own (sequencial_produto set) or general ones. A shelf number
-- (numero_prateleira) is filled slot by slot in ordem; a slot holds one box (id_lote_entrada).
CREATE TABLE ornix_pcp.prateleira (
    id_prateleira NUMBER(10) NOT NULL,
    numero_prateleira NUMBER(6) NOT NULL,
    corredor NUMBER(6),
    sequencial_produto NUMBER(10),
    descricao VARCHAR2(60),
    PRIMARY KEY (id_prateleira)
);

CREATE TABLE ornix_pcp.item_prateleira (
    id_item_prateleira NUMBER(10) NOT NULL,
    id_prateleira NUMBER(10) NOT NULL,
    ordem NUMBER(6) NOT NULL,
    id_lote_entrada NUMBER(12),
    PRIMARY KEY (id_item_prateleira)
);

-- The pieces of a box that came from each slaughter lot.
CREATE TABLE ornix_pcp.lote_entrada_lote_abate (
    id_lote_entrada_lote_abate NUMBER(12) NOT NULL,
    id_lote_entrada NUMBER(12) NOT NULL,
    id_lote_abate NUMBER(10) NOT NULL,
    quantidade_peca NUMBER(10),
    PRIMARY KEY (id_lote_entrada_lote_abate),
    UNIQUE (id_lote_entrada, id_lote_abate)
);

-- Movements of a box's current account (ornix_pcp.pkg_conta_corrente_lote.incluir); entrada_saida
-- 'E' in, 'S' out.
CREATE TABLE ornix_pcp.conta_corrente_lote (
    id_conta_corrente_lote NUMBER(12) NOT NULL,
    id_lote_entrada NUMBER(12),
    id_nota_fiscal NUMBER(12),
    id_item_nota_fiscal NUMBER(12),
    id_ordem_venda NUMBER(10),
    id_item_ordem_venda NUMBER(12),
    id_pallet NUMBER(10),
    sequencial_produto NUMBER(10),
    codigo_almoxarifado NUMBER(6),
    numero_caixa VARCHAR2(30),
    data_movimento DATE,
    peso NUMBER(12,3),
    id_lote_entrada_origem NUMBER(12),
    tipo_movimento NUMBER(6),
    especie_movimento VARCHAR2(10),
    observacao VARCHAR2(200),
    entrada_saida VARCHAR2(1),
    quantidade NUMBER(10),
    data_criacao DATE,
    usuario_criacao VARCHAR2(30),
    PRIMARY KEY (id_conta_corrente_lote)
);

-- Internal labels printed before their box existed; they get the box's key once it is recorded.
CREATE TABLE ornix_pcp.etiqueta_interna (
    id_etiqueta_interna NUMBER(12) NOT NULL,
    codigo_barra VARCHAR2(60),
    id_lote_entrada NUMBER(12),
    PRIMARY KEY (id_etiqueta_interna)
);

-- Boxes deleted because their label was not printed, with the reason (written on the deletion
-- by the ERP from ornix_pcp.pkg_lote_entrada's state).
CREATE TABLE ornix_pcp.lote_entrada_cancelado (
    id_lote_entrada NUMBER(12),
    numero_caixa VARCHAR2(30),
    motivo VARCHAR2(4000),
    data_exclusao DATE,
    usuario VARCHAR2(30)
);

-- a box's shelf slot, and its account rows
CREATE INDEX ornix_pcp.item_prateleira_lote ON ornix_pcp.item_prateleira (id_lote_entrada);
CREATE INDEX ornix_pcp.lote_entrada_numero_caixa ON ornix_pcp.lote_entrada (numero_caixa);
CREATE INDEX ornix_pcp.conta_corrente_lote_lote ON ornix_pcp.conta_corrente_lote (id_lote_entrada);

CREATE SEQUENCE ornix_pcp.sq_lote_entrada_lote_abate START WITH 1;
CREATE SEQUENCE ornix_pcp.sq_conta_corrente_lote START WITH 1;
